/*
 * Builds the folder path from the root and the subfolder, creates that folder chain, and forms the
 * link path, adding a backslash and ".lnk" where needed. It then fills in a shell link object and
 * saves it through the object's IPersistFile. Every path step stops at the first buffer operation
 * that fails, so a path that would be cut never reaches the folder creation or the save.
 */
#include "actions/shortcut/win/shortcut_file.h"

#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <string>

#include "base/file_system.h"
#include "base/text_buffer.h"

namespace {

constexpr wchar_t kLinkExtension[] = L".lnk";

// The extension is the text from the last point of the last component, so
// "Tool 2.0" has ".0" and gets ".lnk" after it.
bool HasLinkExtension(const wchar_t* path) {
  return ::_wcsicmp(::PathFindExtensionW(path), kLinkExtension) == 0;
}

// RootPath\SubDirName, or RootPath\ without a subfolder.
ResultCode FormFolder(const ShortcutRequest& shortcut, PathBuffer* folder) {
  ResultCode result = folder->Copy(shortcut.rootPath);
  if (result == kOk) result = folder->Append(L"\\");
  if (result == kOk) result = folder->Append(shortcut.subDirName);
  return result;
}

// A separator is added only when the folder does not already end in one. With an empty subfolder
// the folder is "C:\Links\", so the link becomes "C:\Links\Tool.lnk" with no doubled backslash.
ResultCode FormLinkPath(const PathBuffer& folder, const wchar_t* name, PathBuffer* link) {
  ResultCode result = link->Copy(folder.Get());
  const size_t length = link->Length();
  if (result == kOk && length && link->Get()[length - 1] != L'\\') result = link->Append(L"\\");
  if (result == kOk) result = link->Append(name);
  if (result == kOk && !HasLinkExtension(link->Get())) result = link->Append(kLinkExtension);
  return result;
}

// This is everything before the last backslash. "C:\App\run.exe" gives "C:\App", and a target with
// no backslash, such as "run.exe", is returned whole.
std::wstring FolderOf(const wchar_t* target) {
  const std::wstring path(target);
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(0, slash);
}

}  // namespace

ResultCode CreateShortcutFile(const ShortcutRequest& shortcut, CComObjectSource& objects) {
  PathBuffer folder;
  ResultCode result = FormFolder(shortcut, &folder);
  if (result != kOk) return result;
  result = CreateDirectoryChain(folder.Get());
  if (result != kOk) return result;
  PathBuffer linkPath;
  result = FormLinkPath(folder, shortcut.name, &linkPath);
  if (result != kOk) return result;

  // This is declared before the link pointers, so those pointers are released before COM is left
  // on return.
  ScopedCoInitialize com;
  result = ComJoinFailure(com);
  if (result != kOk) return result;
  ComPtr<IShellLinkW> link;
  HRESULT hr = objects.Create(CLSID_ShellLink, IID_IShellLinkW, &link);
  if (FAILED(hr)) return ComResult(hr);

  // A setting that fails shows in the saved shortcut, not here: the link
  // object takes any text.
  const wchar_t* icon = *shortcut.iconFile ? shortcut.iconFile : shortcut.target;
  (void)link->SetPath(shortcut.target);
  (void)link->SetWorkingDirectory(FolderOf(shortcut.target).c_str());
  (void)link->SetShowCmd(SW_SHOW);
  (void)link->SetIconLocation(icon, shortcut.iconIndex);
  if (*shortcut.arguments) (void)link->SetArguments(shortcut.arguments);

  ComPtr<IPersistFile> file;
  hr = link.As(&file);
  if (FAILED(hr)) return ComResult(hr);
  return ComResult(file->Save(linkPath.Get(), TRUE));
}
