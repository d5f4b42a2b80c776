/*
 * Supplies the Windows side of the action tests: scratch paths, file reading and writing, helper
 * processes, and waits on what those processes leave in the registry. Probe starts a helper and,
 * given a NamedEvent whose name travels on the command line, waits until the helper signals it
 * runs. UniqueName keeps event names apart between test programs. The registry waits arm a change
 * notification before each read and loop until a predicate holds or kPatience runs out.
 */
#include "action_test_support.h"

#include <cwchar>

#include "actions/win/file_operations.h"

namespace action_test {

namespace {

constexpr wchar_t kPendingKey[] = L"System\\CurrentControlSet\\Control\\Session Manager";

// Cuts at the last backslash, so "C:\t\tests.exe" gives "C:\t"; a path without one comes back
// whole, since substr takes npos as the full length.
std::wstring DirectoryOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

std::wstring ReadRegistryText(HKEY key, const wchar_t* name) {
  DWORD type = 0, bytes = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return {};
  // The first query gives the size in bytes; one extra character covers an odd count, e.g. 7 bytes
  // allocate 4 characters and are cut to 3 after the second query.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]), &bytes) !=
      ERROR_SUCCESS)
    return {};
  text.resize(bytes / sizeof(wchar_t));
  return text;
}

// The machine field of a PE file's header, 0 when it cannot be read.
WORD MachineOf(const std::wstring& path) {
  ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  IMAGE_DOS_HEADER dos = {};
  DWORD signature = 0, read = 0;
  IMAGE_FILE_HEADER header = {};
  // Follows e_lfanew from the DOS header to the PE signature and reads the file header after it; a
  // short DOS read, bad seek or wrong signature gives 0.
  if (!file || !::ReadFile(file.Get(), &dos, sizeof dos, &read, nullptr) || read != sizeof dos ||
      ::SetFilePointer(file.Get(), dos.e_lfanew, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !::ReadFile(file.Get(), &signature, sizeof signature, &read, nullptr) ||
      signature != IMAGE_NT_SIGNATURE ||
      !::ReadFile(file.Get(), &header, sizeof header, &read, nullptr))
    return 0;
  return header.Machine;
}

}  // namespace

std::wstring UniqueName(const wchar_t* prefix) {
  // Counts up over the process's life, so two calls with prefix "X" in process 1234 give
  // "X_1234_1" and then "X_1234_2".
  static int counter = 0;
  return std::wstring(prefix) + L"_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
         std::to_wstring(++counter);
}

std::wstring HelperPath(const wchar_t* fileName) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return DirectoryOf(self) + L"\\helpers\\" + fileName;
}

TempDir::TempDir()
    : test_env::ScratchDir("SetupActionTests"), path_(ScratchDir::Path().wstring()) {}

TempDir::~TempDir() { (void)DeleteDirectoryTree(path_.c_str()); }

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  ScopedHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  return file && ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                             nullptr) &&
         written == bytes.size();
}

std::string ReadFileBytes(const std::wstring& path) {
  ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  // Sized from GetFileSize, then cut to what ReadFile delivered; an empty file skips the read and
  // stays empty.
  std::string bytes(::GetFileSize(file.Get(), nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty() &&
      !::ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr))
    return {};
  bytes.resize(read);
  return bytes;
}

std::wstring ReadWideText(const std::wstring& path) {
  const std::string bytes = ReadFileBytes(path);
  // A trailing odd byte is dropped by the division: 9 bytes give 4 characters.
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()),
                      bytes.size() / sizeof(wchar_t));
}

bool CopyTo(const std::wstring& source, const std::wstring& target) {
  return ::CopyFileW(source.c_str(), target.c_str(), FALSE);
}

// Manual reset and created unset, so once set it stays set for every waiter; the name lets the
// helper process open the same event.
NamedEvent::NamedEvent()
    : name_(UniqueName(L"SetupActionTestEvent")),
      event_(::CreateEventW(nullptr, TRUE, FALSE, name_.c_str())) {}

bool NamedEvent::WaitSet(DWORD milliseconds) const {
  return ::WaitForSingleObject(event_.Get(), milliseconds) == WAIT_OBJECT_0;
}

Probe::~Probe() {
  // A probe still running is killed with exit code 1 and waited for, up to kPatience, before its
  // handle closes.
  if (process_ && !HasEnded(0)) {
    ::TerminateProcess(process_.Get(), 1);
    ::WaitForSingleObject(process_.Get(), kPatience);
  }
}

bool Probe::Start(const std::wstring& program, const std::wstring& arguments,
                  const NamedEvent* ready) {
  std::wstring line = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  // CreateProcessW may write into the command line, hence the mutable copy; the program is quoted
  // there as argument zero.
  if (!::CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
    return false;
  ::CloseHandle(started.hThread);
  process_.Reset(started.hProcess);
  id_ = started.dwProcessId;
  if (!ready) return true;
  // The probe signals when it runs, or ends early when something failed.
  HANDLE waits[] = {ready->Get(), process_.Get()};
  // Only the event at index 0 counts: the process ending first gives WAIT_OBJECT_0 + 1 and a
  // timeout WAIT_TIMEOUT, both false. When both are set, the lower index, the event, is reported.
  return ::WaitForMultipleObjects(2, waits, FALSE, kPatience) == WAIT_OBJECT_0;
}

bool Probe::StartWaiting(const std::wstring& program) {
  NamedEvent ready;
  // The event lives only for this call, which is enough because Start has waited on it before
  // returning.
  return Start(program, L"wait " + ready.Name(), &ready);
}

bool Probe::HasEnded(DWORD milliseconds) const {
  return ::WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0;
}

DWORD Probe::ExitCode() const {
  DWORD code = 0;
  ::GetExitCodeProcess(process_.Get(), &code);
  return code;
}

bool FileSystemRedirectionIsOff() {
  wchar_t windows[MAX_PATH] = {};
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  // Under WOW64 redirection a read of System32 reaches the 32-bit directory and finds an i386
  // kernel32, so AMD64 here means the read reached the 64-bit copy.
  return MachineOf(std::wstring(windows) + L"\\System32\\kernel32.dll") == IMAGE_FILE_MACHINE_AMD64;
}

std::vector<std::wstring> PendingRenames() {
  std::vector<std::wstring> entries;
  ScopedRegKey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPendingKey, 0, KEY_QUERY_VALUE, key.Receive()) !=
      ERROR_SUCCESS)
    return entries;
  const std::wstring list = ReadRegistryText(key.Get(), L"PendingFileRenameOperations");
  // Each NUL ends one entry, so "a\0b\0\0" yields "a", "b" and "", and empty entries stay in the
  // result.
  for (size_t start = 0; start < list.size();) {
    const size_t end = list.find(L'\0', start);
    const size_t stop = end == std::wstring::npos ? list.size() : end;
    entries.push_back(list.substr(start, stop - start));
    start = stop + 1;
  }
  return entries;
}

bool IsPendingRename(const std::wstring& path) {
  for (const std::wstring& entry : PendingRenames()) {
    if (entry.size() >= path.size() &&
        ::CompareStringOrdinal(entry.c_str() + entry.size() - path.size(), -1, path.c_str(), -1,
                               TRUE) == CSTR_EQUAL)
      return true;
  }
  return false;
}

namespace {

// Waits until the text recorded for `server` satisfies `done`; answers the
// last text read.
template <typename Done>
std::wstring WaitForRecordWhere(const std::wstring& server, Done done) {
  ScopedRegKey key;
  // Creating rather than opening the key lets a wait begin before any server has written there.
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\SetupActionTests\\Registrations", 0,
                        nullptr, 0, KEY_QUERY_VALUE | KEY_NOTIFY, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS)
    return {};
  ScopedHandle changed(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  const DWORD deadline = ::GetTickCount() + kPatience;
  for (;;) {
    // Armed before reading, so a change between the two is not missed.
    ::RegNotifyChangeKeyValue(key.Get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed.Get(), TRUE);
    // Going through c_str drops the terminating NUL the stored bytes include.
    const std::wstring text = ReadRegistryText(key.Get(), server.c_str()).c_str();
    if (done(text)) return text;
    const DWORD now = ::GetTickCount();
    // The signed difference survives GetTickCount wrapping: deadline 100 and now 0xFFFFFF00 give
    // 356, still in time.
    if (static_cast<int32_t>(deadline - now) <= 0) return text;
    ::WaitForSingleObject(changed.Get(), deadline - now);
  }
}

}  // namespace

bool WaitForRegistration(const std::wstring& server, const std::wstring& what) {
  // True only when the last text read equals what, so a timeout or a different record gives false.
  return WaitForRecordWhere(server, [&what](const std::wstring& text) { return text == what; }) ==
         what;
}

std::wstring WaitForAnyRecord(const std::wstring& server) {
  return WaitForRecordWhere(server, [](const std::wstring& text) { return !text.empty(); });
}

}  // namespace action_test
