// KillProcess: ends running programs by file name or path, or one process
// by its id.
#pragma once

#include "actions/action.h"
#include "actions/win/redirection_off.h"

class CKillProcessAction : public CAction {
 public:
  explicit CKillProcessAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "KillProcess"; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  ScopedRedirectionOff redirectionOff_;
  CDualString name_;  // file name or full path; empty when working by id
  int32_t pid_ = 0;
};
