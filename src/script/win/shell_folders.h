// The machine's folders through the shell, for the built-in macros.
#pragma once

#include "base/dual_string.h"
#include "script/path_macros.h"

class CShellFolders : public CFolderSource {
 public:
  bool Is64BitWindows() override;
  void SetRedirection(bool disable) override;
  // SHGetFolderPathW with CSIDL_FLAG_CREATE | CSIDL_FLAG_DONT_UNEXPAND and the
  // default path; the shell's failure code unchanged.
  [[nodiscard]] ResultCode GetFolder(ShellFolder folder, std::wstring* path) override;
  std::wstring ProgramFile() override;
};

// One folder from the shell, its form in `codePage` prepared (see
// GetFolderValue).
[[nodiscard]] ResultCode GetFolderPath(ShellFolder folder, uint32_t codePage, CDualString* out);
