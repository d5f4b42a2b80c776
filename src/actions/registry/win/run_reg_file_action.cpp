#include "actions/registry/win/run_reg_file_action.h"

#include "actions/registry/win/reg_file_import.h"
#include "base/win/system_info.h"
#include "script/script_node.h"

ResultCode CRunRegFileAction::ReadKindAttributes() {
  const ResultCode result = ReadRequiredText("Src", &src_);
  if (result != kOk) return result;
  key64_ = ReadBool("Key64", false);
  ReadOptionalText("os", &os_);
  return kOk;
}

void CRunRegFileAction::CompleteDescription(CDualString* text) const {
  ReplacePlaceholders(text, {{L"$[src]", src_.Wide()}});
}

// Unlike the other kinds, a registry file without "os64" is meant for 32-bit
// Windows only: scripts carry one file per bitness.
ResultCode CRunRegFileAction::ExecuteKind() {
  if (IsMeantFor64BitOnly(os_) != Is64BitWindows()) return kOk;
  // What starts the editor must not run with redirection off, which breaks
  // the loading of DLLs on this thread; the start switches it off itself
  // for the one call that must reach the native editor.
  ScopedRedirectionOn redirectionOn;
  return StartImport(src_.Wide(), key64_);
}

ResultCode CRunRegFileAction::StartImport(const wchar_t* file, bool use64) const {
  return ImportRegFile(file, use64);
}
