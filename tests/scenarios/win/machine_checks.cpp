/*
 * Reads the state of a Windows machine through Win32: whether files exist and what they hold,
 * shell folders, registry values in a chosen 32- or 64-bit view, shortcut targets, local-machine
 * certificate stores, processes and top-level windows. The typed registry readers all go through
 * RegRaw, which yields nothing for a missing key, a missing value or a value of another type. The
 * process queries share Processes, which walks one Toolhelp snapshot and keeps the ids its match
 * function accepts. Handles, keys and stores are held in scoped wrappers for the length of each
 * call.
 */
#include "machine_checks.h"

#include <objbase.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <wincrypt.h>

#include "actions/cert/win/scoped_cert.h"
#include "base/win/com_ptr.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_info.h"

namespace scenario {

namespace {

// View::k64 selects the 64-bit view; View::k32 selects KEY_WOW64_32KEY.
REGSAM ViewFlag(View view) { return view == View::k64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

// Queries twice: first with a null buffer to learn the type and the size in bytes, then into a
// string of that size. The second call's size trims the result if the value has shrunk in between.
std::optional<std::string> RegRaw(HKEY root, const std::wstring& subKey, const wchar_t* name,
                                  View view, DWORD wantedType) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE | ViewFlag(view), &opened) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  ScopedRegKey key(opened);
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != wantedType) {
    return std::nullopt;
  }
  std::string data(size, '\0');
  if (::RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]),
                         &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(size);
  return data;
}

// The match gets each entry and the caller's opaque pointer. The non-capturing lambdas in
// ProcessesNamed and ChildrenOf convert to this function pointer. A failed snapshot gives an empty
// list.
std::vector<DWORD> Processes(bool (*match)(const PROCESSENTRY32W&, const void*),
                             const void* wanted) {
  std::vector<DWORD> found;
  ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  // dwSize has to be set before Process32FirstW accepts the structure.
  PROCESSENTRY32W entry = {sizeof entry};
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
       more = ::Process32NextW(snapshot.Get(), &entry)) {
    if (match(entry, wanted)) found.push_back(entry.th32ProcessID);
  }
  return found;
}

}  // namespace

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Both share flags let a file be read while another process has it open, even for writing.
std::optional<std::string> FileBytes(const std::wstring& path) {
  ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  DWORD read = 0;
  // Ends when ReadFile reports zero bytes at end of file, or fails. A failure part way returns the
  // bytes gathered so far.
  while (::ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr) && read > 0) {
    bytes.append(chunk, read);
  }
  return bytes;
}

// Cuts at the last backslash, so "C:\\a\\b.exe" gives "C:\\a". With no backslash, rfind gives npos
// and the whole path comes back.
std::wstring DirectoryOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

std::wstring OwnDirectory() {
  wchar_t path[MAX_PATH] = {};
  // A null module means the running program. The returned length excludes the terminator.
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return DirectoryOf(std::wstring(path, length));
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return L"";
  return path;
}

std::wstring NativeProgramFiles() {
  wchar_t path[MAX_PATH] = {};
  // A 32-bit program is told the 32-bit folder by the shell; the native
  // one is in the environment.
  const DWORD length = ::GetEnvironmentVariableW(L"ProgramW6432", path, MAX_PATH);
  // A length of MAX_PATH or more means the buffer was too small, so the shell folder is used
  // instead. On a 32-bit machine the shell folder is already the native one.
  if (Is64BitMachine() && length > 0 && length < MAX_PATH) return path;
  return ShellFolder(CSIDL_PROGRAM_FILES);
}

bool Is64BitMachine() { return Is64BitWindows(); }

bool KeyExists(HKEY root, const std::wstring& subKey, View view) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ | ViewFlag(view), &opened) !=
      ERROR_SUCCESS) {
    return false;
  }
  ScopedRegKey key(opened);
  return true;
}

std::optional<std::wstring> RegString(HKEY root, const std::wstring& subKey, const wchar_t* name,
                                      View view) {
  const std::optional<std::string> raw = RegRaw(root, subKey, name, view, REG_SZ);
  if (!raw) return std::nullopt;
  // The REG_SZ bytes are read as UTF-16 and the stored terminators are dropped. For example, 6
  // bytes for "ab" plus a null give 3 characters, then "ab". An odd final byte is dropped by the
  // division.
  std::wstring text(reinterpret_cast<const wchar_t*>(raw->data()), raw->size() / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::optional<DWORD> RegDword(HKEY root, const std::wstring& subKey, const wchar_t* name,
                              View view) {
  const std::optional<std::string> raw = RegRaw(root, subKey, name, view, REG_DWORD);
  // Only a value of exactly four bytes counts.
  if (!raw || raw->size() != sizeof(DWORD)) return std::nullopt;
  DWORD value = 0;
  memcpy(&value, raw->data(), sizeof value);
  return value;
}

std::optional<std::string> RegBinary(HKEY root, const std::wstring& subKey, const wchar_t* name,
                                     View view) {
  return RegRaw(root, subKey, name, view, REG_BINARY);
}

// A key that cannot be opened returns true. The subkeys go first, because RegDeleteKeyExW removes
// only a key without subkeys, and its result alone decides the answer.
bool DeleteKeyTree(HKEY root, const std::wstring& subKey, View view) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, subKey.c_str(), 0, KEY_ALL_ACCESS | ViewFlag(view), &opened) !=
      ERROR_SUCCESS) {
    return true;
  }
  ScopedRegKey key(opened);
  (void)::RegDeleteTreeW(key.Get(), nullptr);
  return ::RegDeleteKeyExW(root, subKey.c_str(), ViewFlag(view), 0) == ERROR_SUCCESS;
}

std::optional<std::wstring> ShortcutTarget(const std::wstring& link) {
  ScopedCoInitialize com;
  ComPtr<IShellLinkW> shellLink;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                shellLink.ReceiveVoid()))) {
    return std::nullopt;
  }
  ComPtr<IPersistFile> file;
  if (FAILED(shellLink.As(&file)) || FAILED(file->Load(link.c_str(), STGM_READ))) {
    return std::nullopt;
  }
  wchar_t target[MAX_PATH] = {};
  // SLGP_RAWPATH returns the stored path without expanding environment variables.
  if (FAILED(shellLink->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return std::nullopt;
  return std::wstring(target);
}

bool MachineStoreHolds(const wchar_t* store, const std::string& certificate) {
  ScopedCertStore opened(::CertOpenStore(
      CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE | CERT_STORE_READONLY_FLAG,
      store));
  if (!opened) return false;
  bool found = false;
  // The walk runs to its end, where the store has freed every context.
  PCCERT_CONTEXT context = nullptr;
  while ((context = ::CertEnumCertificatesInStore(opened.Get(), context)) != nullptr) {
    // The DER encodings have to match byte for byte, the length first.
    if (context->cbCertEncoded == certificate.size() &&
        memcmp(context->pbCertEncoded, certificate.data(), certificate.size()) == 0) {
      found = true;
    }
  }
  return found;
}

std::vector<DWORD> ProcessesNamed(const wchar_t* name) {
  return Processes(
      [](const PROCESSENTRY32W& entry, const void* wanted) {
        // Compares only the executable's file name, ignoring case.
        return _wcsicmp(entry.szExeFile, static_cast<const wchar_t*>(wanted)) == 0;
      },
      name);
}

std::vector<DWORD> ChildrenOf(DWORD parent) {
  return Processes(
      [](const PROCESSENTRY32W& entry, const void* wanted) {
        // Pointing at the local `parent` works because Processes finishes before ChildrenOf
        // returns.
        return entry.th32ParentProcessID == *static_cast<const DWORD*>(wanted);
      },
      &parent);
}

std::wstring ImagePath(HANDLE process) {
  wchar_t path[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  // `length` goes in as the buffer size in characters and comes back as the characters written,
  // without the terminator.
  if (!::QueryFullProcessImageNameW(process, 0, path, &length)) return L"";
  return std::wstring(path, length);
}

HWND FindProductWindow(const wchar_t* className, const wchar_t* title) {
  // A null class or title matches any window.
  return ::FindWindowW(className, title);
}

}  // namespace scenario
