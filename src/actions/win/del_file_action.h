// DelFile: deletes one file, unregistering it as a COM server first when
// asked; a file in use goes at the next restart.
#pragma once

#include "actions/action.h"
#include "actions/win/redirection_off.h"

class CDelFileAction : public CAction {
 public:
  explicit CDelFileAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "DelFile"; }
  bool MayChangeAssociations() const override { return unregister_; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  ScopedRedirectionOff redirectionOff_;
  CDualString src_;
  bool unregister_ = false;
  CDualString os_;
};
