/*
 * Defines a script model's folder macros from a CFolderSource, and holds the fixed English Windows
 * paths behind CStandardFolders. Each folder is fetched as a wide path, given a form in the sink's
 * code page by GetFolderValue, and handed to the sink under its macro name. On 64-bit Windows the
 * program and system folders are read with redirection off and then adjusted by text replacement.
 * On 32-bit Windows one folder serves all three names of each group. Every step stops at the first
 * failure.
 */
#include "script/path_macros.h"

namespace {

constexpr size_t kMaxPathBytes = 260;

// One row per shell folder, giving its path on 64-bit Windows and on 32-bit Windows.
struct StandardFolder {
  ShellFolder folder;
  const wchar_t* win64;  // as a 32-bit program sees it under WOW64
  const wchar_t* win32;
};

// GetFolder scans these rows in order and takes the first one for the folder.
constexpr StandardFolder kStandardFolders[] = {
    {FolderProgramFilesX86, L"C:\\Program Files (x86)", L"C:\\Program Files"},
    {FolderProgramFiles, L"C:\\Program Files (x86)", L"C:\\Program Files"},
    {FolderSystemX86, L"C:\\Windows\\SysWOW64", L"C:\\Windows\\System32"},
    {FolderSystem, L"C:\\Windows\\System32", L"C:\\Windows\\System32"},
    {FolderWindows, L"C:\\Windows", L"C:\\Windows"},
    {FolderAppData, L"C:\\Users\\User\\AppData\\Roaming", L"C:\\Users\\User\\AppData\\Roaming"},
    {FolderCommonAppData, L"C:\\ProgramData", L"C:\\ProgramData"},
    {FolderCommonDesktop, L"C:\\Users\\Public\\Desktop", L"C:\\Users\\Public\\Desktop"},
    {FolderPrograms, L"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
     L"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    {FolderCommonPrograms, L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
     L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
    {FolderDesktop, L"C:\\Users\\User\\Desktop", L"C:\\Users\\User\\Desktop"},
};

// The sink with the folder lookups that every macro needs.
struct MacroSetter {
  CMacroSink* sink;
  bool Set(const char* name, const CDualString& value) { return sink->DefineMacro(name, value); }
  bool SetFolder(CFolderSource* folders, const char* name, ShellFolder folder) {
    CDualString value;
    // The value reaches the sink only when the folder was found and converted.
    return GetFolderValue(folders, folder, sink->CodePage(), &value) == kOk && Set(name, value);
  }
};

// "pf32", "pf", "pf64", "sys32", "sys", "sys64" on 64-bit Windows, with the
// redirection off: a 32-bit program is told the 32-bit folders there.
bool DefineWow64Folders(CFolderSource* folders, MacroSetter* macros, uint32_t codePage) {
  CDualString pf32, pf64, sys32, sys64;
  // "pf32" and "pf" both get the x86 Program Files folder.
  if (GetFolderValue(folders, FolderProgramFilesX86, codePage, &pf32) != kOk) return false;
  if (!macros->Set("pf32", pf32) || !macros->Set("pf", pf32)) return false;
  if (GetFolderValue(folders, FolderProgramFiles, codePage, &pf64) != kOk) return false;
  // The 64-bit name is made by text replacement, turning the table's "C:\Program Files (x86)" into
  // "C:\Program Files".
  pf64.Replace(L"Program Files (x86)", L"Program Files");
  if (!macros->Set("pf64", pf64)) return false;
  if (GetFolderValue(folders, FolderSystemX86, codePage, &sys32) != kOk) return false;
  // Both spellings of "System32" are replaced. A path already naming SysWOW64, as the table's
  // does, contains neither spelling and keeps its text.
  sys32.Replace(L"System32", L"SysWow64");
  sys32.Replace(L"system32", L"SysWow64");
  if (!macros->Set("sys32", sys32) || !macros->Set("sys", sys32)) return false;
  if (GetFolderValue(folders, FolderSystem, codePage, &sys64) != kOk) return false;
  sys64.Replace(L"SysWow64", L"System32");
  return macros->Set("sys64", sys64);
}

bool DefineNativeFolders(CFolderSource* folders, MacroSetter* macros, uint32_t codePage) {
  // On 32-bit Windows, "pf32", "pf" and "pf64" share one path, and "sys32", "sys" and "sys64"
  // share another.
  CDualString programFiles, system;
  if (GetFolderValue(folders, FolderProgramFiles, codePage, &programFiles) != kOk) return false;
  if (!macros->Set("pf32", programFiles) || !macros->Set("pf", programFiles) ||
      !macros->Set("pf64", programFiles)) {
    return false;
  }
  if (GetFolderValue(folders, FolderSystem, codePage, &system) != kOk) return false;
  return macros->Set("sys32", system) && macros->Set("sys", system) && macros->Set("sys64", system);
}

bool DefineUserCommon(CFolderSource* folders, MacroSetter* macros, uint32_t codePage) {
  CDualString value;
  // "usercommon" is the parent of the common desktop: "C:\Users\Public\Desktop" gives
  // "C:\Users\Public\".
  return GetFolderValue(folders, FolderCommonDesktop, codePage, &value) == kOk &&
         ParentDirectory(&value) && macros->Set("usercommon", value);
}

}  // namespace

ResultCode CStandardFolders::GetFolder(ShellFolder folder, std::wstring* path) {
  for (const StandardFolder& entry : kStandardFolders) {
    if (entry.folder == folder) {
      *path = win64_ ? entry.win64 : entry.win32;
      return kOk;
    }
  }
  return kErrNotFound;
}

std::wstring CStandardFolders::ProgramFile() { return L"C:\\Users\\User\\Downloads\\Setup.exe"; }

ResultCode GetFolderValue(CFolderSource* folders, ShellFolder folder, uint32_t codePage,
                          CDualString* out) {
  std::wstring path;
  const ResultCode result = folders->GetFolder(folder, &path);
  if (result != kOk) return result;
  out->Assign(path.c_str());
  // Only an answer of exactly 1 counts as success. Any other answer empties out, so a
  // half-prepared value is never used.
  if (out->SetNarrowCodePage(codePage) != 1) {
    out->Clear();
    return kErrConversionFailed;
  }
  return kOk;
}

bool ParentDirectory(CDualString* path) {
  if (path->IsEmpty() || path->AnsiLength() >= kMaxPathBytes) return false;
  std::wstring text = path->WideString();
  // Only one trailing backslash is dropped, so "C:\a\\" gives "C:\a\". "C:\" becomes "C:", which
  // has no backslash left, so it has no parent and fails.
  if (!text.empty() && text.back() == L'\\') text.pop_back();
  const size_t slash = text.rfind(L'\\');
  if (slash == std::wstring::npos) return false;
  text.resize(slash + 1);
  return path->Assign(text.c_str());
}

bool DefineFolderMacros(CFolderSource* folders, CMacroSink* sink) {
  if (!folders || !sink) return false;
  MacroSetter macros{sink};
  const uint32_t codePage = sink->CodePage();
  bool defined;
  if (folders->Is64BitWindows()) {
    // Redirection is off only for the program and system folder queries, and it is switched back
    // even when they fail.
    folders->SetRedirection(true);
    defined = DefineWow64Folders(folders, &macros, codePage);
    folders->SetRedirection(false);
  } else {
    defined = DefineNativeFolders(folders, &macros, codePage);
  }
  // These folders are looked up the same way on either bitness, in this order, stopping at the
  // first failure.
  return defined && macros.SetFolder(folders, "win", FolderWindows) &&
         macros.SetFolder(folders, "userappdata", FolderAppData) &&
         macros.SetFolder(folders, "commonappdata", FolderCommonAppData) &&
         DefineUserCommon(folders, &macros, codePage) &&
         macros.SetFolder(folders, "userprograms", FolderPrograms) &&
         macros.SetFolder(folders, "commonprograms", FolderCommonPrograms);
}

bool DefineDesktopMacros(CFolderSource* folders, CMacroSink* sink) {
  if (!folders || !sink) return false;
  MacroSetter macros{sink};
  // The desktop folders are set apart from DefineFolderMacros, by their own call.
  return macros.SetFolder(folders, "userdesktop", FolderDesktop) &&
         macros.SetFolder(folders, "commondesktop", FolderCommonDesktop);
}
