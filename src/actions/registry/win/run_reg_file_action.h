// RunRegFile: imports a registry file with the system's registry editor.
#pragma once

#include "actions/action.h"
#include "actions/win/redirection_off.h"

class CRunRegFileAction : public CAction {
 public:
  explicit CRunRegFileAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "RunRegFile"; }
  bool MayChangeAssociations() const override { return true; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;
  // Imports `file` with the editor (ImportRegFile); a test observes the
  // start in its place.
  [[nodiscard]] virtual ResultCode StartImport(const wchar_t* file, bool use64) const;

 private:
  ScopedRedirectionOff redirectionOff_;
  CDualString src_;
  bool key64_ = false;  // on 64-bit Windows: the 64-bit editor
  CDualString os_;
};
