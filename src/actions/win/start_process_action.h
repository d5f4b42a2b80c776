// StartProcess: starts a program (or opens a file through the shell), hidden
// or shown, and waits for it or not.
#pragma once

#include "actions/action.h"

class CStartProcessAction : public CAction {
 public:
  static CAction* Create(CScriptNode* node);
  explicit CStartProcessAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "StartProcess"; }

 protected:
  ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  ResultCode ExecuteKind() override;

 private:
  CDualString src_;
  CDualString cmdLine_;
  bool silent_ = true;
  bool wait_ = true;
};
