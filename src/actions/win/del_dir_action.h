// DelDir: deletes a directory tree, by default only when it is empty.
#pragma once

#include "actions/action.h"
#include "actions/win/redirection_off.h"

class CDelDirAction : public CAction {
 public:
  explicit CDelDirAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "DelDir"; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  ScopedRedirectionOff redirectionOff_;
  CDualString src_;
  bool checkIsEmpty_ = true;
};
