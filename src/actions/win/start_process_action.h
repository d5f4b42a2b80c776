// StartProcess: starts a program (or opens a file through the shell), hidden
// or shown, and waits for it or not.
#pragma once

#include "actions/action.h"

class CStartProcessAction : public CAction {
 public:
  explicit CStartProcessAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "StartProcess"; }
  bool MayChangeAssociations() const override { return true; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  CDualString src_;
  CDualString cmdLine_;
  bool silent_ = true;
  bool wait_ = true;
};
