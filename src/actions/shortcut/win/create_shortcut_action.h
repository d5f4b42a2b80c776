// CreateShortcut: a shortcut file that starts an installed program, in a
// folder it creates.
#pragma once

#include "actions/action.h"
#include "actions/win/redirection_off.h"

class CCreateShortcutAction : public CAction {
 public:
  explicit CCreateShortcutAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "CreateShortcut"; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  ScopedRedirectionOff redirectionOff_;
  CDualString rootPath_;
  CDualString name_;
  CDualString src_;
  CDualString subDirName_;
  CDualString icon_;
  CDualString cmdLine_;
  int32_t index_ = 0;
};
