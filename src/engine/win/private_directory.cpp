#include "engine/win/private_directory.h"

#include <ntsecapi.h>
#include <sddl.h>

#include "base/file_system.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_error.h"
#include "base/win/system_functions.h"

const wchar_t kPrivateDirectorySddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

namespace {

// Names are 2^32 wide: a few dozen taken ones in a row mean something else
// is wrong.
constexpr int kNameAttempts = 64;

// The security a new directory gets: kPrivateDirectorySddl when
// `restricted`, else the default (inherited from its parent).
ResultCode DescribeAccess(bool restricted, ScopedLocalBlock* descriptor,
                          SECURITY_ATTRIBUTES* attributes) {
  if (!restricted) return kOk;
  PSECURITY_DESCRIPTOR made = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kPrivateDirectorySddl,
                                                              SDDL_REVISION_1, &made, nullptr)) {
    return LastErrorOrFailure();
  }
  descriptor->Reset(made);
  attributes->lpSecurityDescriptor = made;
  return kOk;
}

}  // namespace

// The system's cryptographic generator through advapi32, which every run
// has loaded already; BCrypt's would load bcrypt.dll (3-4 ms under Wine)
// for four bytes.
ResultCode RandomNumber(uint32_t* number) {
  if (!number) return kErrInvalidArg;
  return ::RtlGenRandom(number, sizeof *number) ? kOk : kErrGeneral;
}

bool IsProcessElevated() {
  ScopedHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  return ::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

ResultCode CreatePrivateDirectory(DirectoryNamer makeName, bool restricted, std::wstring* path) {
  if (!makeName || !path) return kErrInvalidArg;
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return kErrInvalidArg;
  // The temporary directory itself may be missing on a fresh profile.
  const ResultCode parent = CreateDirectoryChain(temp);
  if (parent != kOk) return parent;

  ScopedLocalBlock descriptor;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
  const ResultCode described = DescribeAccess(restricted, &descriptor, &attributes);
  if (described != kOk) return described;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    uint32_t number = 0;
    const ResultCode drawn = RandomNumber(&number);
    if (drawn != kOk) return drawn;
    const std::wstring candidate = makeName(temp, number);
    if (candidate.size() >= MAX_PATH) return kErrBufferTooSmall;
    // CreateDirectory fails on an existing directory: only a directory made
    // by this very call is ever used.
    if (::CreateDirectoryW(candidate.c_str(), &attributes)) {
      *path = candidate;
      if (path->back() != L'\\') path->push_back(L'\\');
      return kOk;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return LastErrorOrFailure();
  }
  return kWinErrAlreadyExists;
}

ResultCode ChoosePrivateDirectory(DirectoryNamer makeName, std::wstring* path) {
  if (!makeName || !path) return kErrInvalidArg;
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return kErrInvalidArg;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    uint32_t number = 0;
    const ResultCode drawn = RandomNumber(&number);
    if (drawn != kOk) return drawn;
    std::wstring candidate = makeName(temp, number);
    if (candidate.size() >= MAX_PATH) return kErrBufferTooSmall;
    if (::GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    if (candidate.back() != L'\\') candidate.push_back(L'\\');
    *path = candidate;
    return kOk;
  }
  return kWinErrAlreadyExists;
}

ResultCode MakeChosenPrivateDirectory(const std::wstring& path, bool restricted) {
  if (path.size() < 2 || path.size() >= MAX_PATH) return kErrInvalidArg;
  std::wstring directory = path;
  if (directory.back() == L'\\') directory.pop_back();
  // The temporary directory itself may be missing on a fresh profile.
  const ResultCode parent =
      CreateDirectoryChain(directory.substr(0, directory.find_last_of(L'\\') + 1).c_str());
  if (parent != kOk) return parent;
  ScopedLocalBlock descriptor;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
  const ResultCode described = DescribeAccess(restricted, &descriptor, &attributes);
  if (described != kOk) return described;
  return ::CreateDirectoryW(directory.c_str(), &attributes) ? kOk : LastErrorOrFailure();
}
