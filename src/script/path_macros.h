// The built-in macros that describe the machine: program and system folders,
// shell folders, the extraction root, the program file and the language.
//
// DefineFolderMacros asks a CFolderSource for the folders: the shell on
// Windows, a table of a standard English Windows elsewhere (and in the
// packaging tool, which shows a script as a user's machine would expand it),
// and hands each macro to a CMacroSink (the script model).
#pragma once

#include <memory>
#include <string>

#include "base/dual_string.h"
#include "base/result_codes.h"

// Shell folder constants (CSIDL values).
enum ShellFolder : int {
  FolderDesktop = 0x00,
  FolderPrograms = 0x02,
  FolderCommonPrograms = 0x17,
  FolderCommonDesktop = 0x19,
  FolderAppData = 0x1A,
  FolderCommonAppData = 0x23,
  FolderWindows = 0x24,
  FolderSystem = 0x25,
  FolderProgramFiles = 0x26,
  FolderSystemX86 = 0x29,
  FolderProgramFilesX86 = 0x2A,
};

class CFolderSource {
 public:
  virtual ~CFolderSource() = default;
  virtual bool Is64BitWindows() = 0;
  // Switches WOW64 file-system redirection off (true) and back (false)
  // around the program and system folder queries.
  virtual void SetRedirection(bool disable) = 0;
  // 0 and the folder's path, or the query's failure code.
  [[nodiscard]] virtual ResultCode GetFolder(ShellFolder folder, std::wstring* path) = 0;
  // The full path of the running program.
  virtual std::wstring ProgramFile() = 0;
};

// What a 32-bit program is told on a standard English Windows of that
// bitness, for a user "User".
class CStandardFolders : public CFolderSource {
 public:
  explicit CStandardFolders(bool win64) : win64_(win64) {}
  bool Is64BitWindows() override { return win64_; }
  void SetRedirection(bool) override {}
  [[nodiscard]] ResultCode GetFolder(ShellFolder folder, std::wstring* path) override;
  std::wstring ProgramFile() override;

 private:
  bool win64_;
};

// The machine's own folders: the shell on Windows; a standard 64-bit English
// Windows on other hosts.
std::unique_ptr<CFolderSource> CreateSystemFolderSource();

// Where the folder macros go.
class CMacroSink {
 public:
  virtual ~CMacroSink() = default;
  // The code page the values must have a form in.
  virtual uint32_t CodePage() const = 0;
  // False when the macro could not be set.
  virtual bool DefineMacro(const char* name, const CDualString& value) = 0;
};

// Defines "pf", "pf32", "pf64", "sys", "sys32", "sys64", "win",
// "userappdata", "commonappdata", "usercommon", "userprograms" and
// "commonprograms". False at the first folder that cannot be found or
// converted, or that the sink refuses.
bool DefineFolderMacros(CFolderSource* folders, CMacroSink* sink);
// The same for "userdesktop" and "commondesktop".
bool DefineDesktopMacros(CFolderSource* folders, CMacroSink* sink);

// The folder's path with its form in `codePage` prepared: 0; the source's
// failure code; or kErrConversionFailed (out emptied) when that form cannot be made,
// for example for an empty path.
[[nodiscard]] ResultCode GetFolderValue(CFolderSource* folders, ShellFolder folder, uint32_t codePage,
                          CDualString* out);

// Cuts a path after the backslash before its last component ("C:\a\b\" and
// "C:\a\b" both give "C:\a\"). False when the ANSI form is empty or 260 bytes
// or longer, or there is no backslash left.
bool ParentDirectory(CDualString* path);
