#include "base/win/base_library.h"

#include <cstring>

#include "base/text_buffer.h"
#include "base/win/object_security.h"
#include "base/win/scoped_handle.h"
#include "base/win/system_error.h"
#include "base/win/system_info.h"

namespace {

constexpr char kIdentifier[] = "D1F14A9F-D7A0-4a22-9EE9-19DC2078C280";
constexpr char kMutexNameFormat[] = "Local\\BrannicV2_Mutex_%s_%d";
constexpr char kBlockNameFormat[] = "Local\\BrannicV2_MapFile_%s_%d";
constexpr char kBoundaryName[] = "BOUNDARY_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280";
constexpr char kAliasPrefix[] = "NAMESPACE_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280";
constexpr char kMutexNamePart[] = "\\Mutex";
// Before Windows Vista there are no private namespaces; the global one lets
// every session see the mutex.
constexpr char kPrefixBeforeVista[] = "Global";

// Windows Vista, the first with private namespaces (an unknown, newer
// version compares above it too).
constexpr uint32_t kFirstNamespaceVersion = 0x225;

constexpr DWORD kLockRetryMilliseconds = 10;

// Per module, like everything the library's code keeps in globals: each
// module that carries the library counts its own starts.
volatile LONG gLockWord = 0;
int32_t gStartCount = 0;
const NamespaceFunctions* gTestFunctions = nullptr;

// Serialises start and stop within the module. It comes before the block's
// mutex when both are taken.
class CStartLock {
 public:
  CStartLock() {
    while (::InterlockedCompareExchange(&gLockWord, 1, 0) != 0) ::Sleep(kLockRetryMilliseconds);
  }
  ~CStartLock() { (void)::InterlockedCompareExchange(&gLockWord, 0, 1); }
  CStartLock(const CStartLock&) = delete;
  CStartLock& operator=(const CStartLock&) = delete;
};

// A named object of the process, opened or, when missing, created. One that
// this call created stays open until the process ends: nothing else keeps
// the block alive between calls, and later calls in any module must find it.
// One only opened is closed again.
class CProcessObject {
 public:
  CProcessObject() = default;
  ~CProcessObject() {
    if (created_) (void)handle_.Release();
  }
  CProcessObject(const CProcessObject&) = delete;
  CProcessObject& operator=(const CProcessObject&) = delete;

  void TakeOpened(HANDLE handle) { handle_.Reset(handle); }
  // `handle` straight from a Create call, before anything changes the last error.
  void TakeCreated(HANDLE handle) {
    handle_.Reset(handle);
    created_ = handle_ && ::GetLastError() != ERROR_ALREADY_EXISTS;
  }
  HANDLE Get() const { return handle_.Get(); }
  explicit operator bool() const { return handle_.IsValid(); }

 private:
  ScopedHandle handle_;
  bool created_ = false;
};

// Owns the block's mutex for one use of the block.
class CBlockLock {
 public:
  explicit CBlockLock(HANDLE mutex) : mutex_(mutex) {
    const DWORD wait = ::WaitForSingleObject(mutex, INFINITE);
    // Abandoned means a thread of this process ended holding it; the mutex
    // is ours all the same.
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  ~CBlockLock() {
    win_traits::KeepLastError keep;
    if (held_) ::ReleaseMutex(mutex_);
  }
  CBlockLock(const CBlockLock&) = delete;
  CBlockLock& operator=(const CBlockLock&) = delete;
  bool Held() const { return held_; }

 private:
  HANDLE mutex_;
  bool held_ = false;
};

template <typename Function>
Function LookUpIn(HMODULE module, const char* name) {
  return module
             ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
             : nullptr;
}

// The W forms: the names are ASCII, so either form names the same objects,
// and Wine implements the wide one first (it has CreateBoundaryDescriptorW
// alone).
NamespaceFunctions NamespaceFunctionsIn(HMODULE kernel) {
  if (gTestFunctions) return *gTestFunctions;
  using F = NamespaceFunctions;
  return {LookUpIn<decltype(F::createBoundaryDescriptor)>(kernel, "CreateBoundaryDescriptorW"),
          LookUpIn<decltype(F::addSidToBoundaryDescriptor)>(kernel, "AddSIDToBoundaryDescriptor"),
          LookUpIn<decltype(F::deleteBoundaryDescriptor)>(kernel, "DeleteBoundaryDescriptor"),
          LookUpIn<decltype(F::createPrivateNamespace)>(kernel, "CreatePrivateNamespaceW"),
          LookUpIn<decltype(F::openPrivateNamespace)>(kernel, "OpenPrivateNamespaceW"),
          LookUpIn<decltype(F::closePrivateNamespace)>(kernel, "ClosePrivateNamespace")};
}

bool CanCreateNamespace(const NamespaceFunctions& functions) {
  return functions.createBoundaryDescriptor && functions.addSidToBoundaryDescriptor &&
         functions.deleteBoundaryDescriptor && functions.createPrivateNamespace &&
         functions.openPrivateNamespace;
}

// A boundary descriptor until it is handed to the block.
class CBoundary {
 public:
  explicit CBoundary(const NamespaceFunctions& functions)
      : delete_(functions.deleteBoundaryDescriptor) {}
  ~CBoundary() {
    win_traits::KeepLastError keep;
    if (handle_) delete_(handle_);
  }
  CBoundary(const CBoundary&) = delete;
  CBoundary& operator=(const CBoundary&) = delete;

  HANDLE Get() const { return handle_; }
  HANDLE* Address() { return &handle_; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }

 private:
  VOID(WINAPI* delete_)(HANDLE);
  HANDLE handle_ = nullptr;
};

// The block's narrow names as the wide functions take them.
bool Widen(const char (&text)[kSharedBlockNameChars], wchar_t (&out)[kSharedBlockNameChars]) {
  char terminated[kSharedBlockNameChars];
  std::memcpy(terminated, text, sizeof terminated);
  terminated[kSharedBlockNameChars - 1] = 0;
  return ::MultiByteToWideChar(CP_ACP, 0, terminated, -1, out, kSharedBlockNameChars) != 0;
}

bool AddSids(HANDLE* boundary, const NamespaceFunctions& functions, const CObjectAccessSids& sids) {
  if (!functions.addSidToBoundaryDescriptor(boundary, sids.Everyone())) return false;
  PSID packages = sids.AllApplicationPackages();
  return !packages || functions.addSidToBoundaryDescriptor(boundary, packages);
}

// The namespace of another process, or a new one open to every process.
HANDLE OpenOrCreateNamespace(const NamespaceFunctions& functions, HANDLE boundary,
                             const wchar_t* alias) {
  if (HANDLE opened = functions.openPrivateNamespace(boundary, alias)) return opened;
  SECURITY_DESCRIPTOR descriptor;
  ScopedHeapBlock<ACL> acl;
  if (!BuildOpenAccessDescriptor(&descriptor, &acl)) return nullptr;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
  HANDLE created = functions.createPrivateNamespace(&attributes, boundary, alias);
  // Another process may create it between our open and create.
  if (!created && ::GetLastError() == ERROR_ALREADY_EXISTS)
    return functions.openPrivateNamespace(boundary, alias);
  if (created) (void)ApplyLowIntegrityLabel(created);
  return created;
}

// `namespaceFailed` tells a caller that all but the namespace worked.
ResultCode OpenSharedBlock(SharedBlockFields* copy, bool* namespaceFailed) {
  *namespaceFailed = false;
  ProcessObjectNames names;
  const ResultCode named = MakeProcessObjectNames(::GetCurrentProcessId(), &names);
  if (named != kOk) return named;

  CProcessObject mutex;
  mutex.TakeOpened(::OpenMutexA(SYNCHRONIZE, FALSE, names.mutex));
  if (!mutex) mutex.TakeCreated(::CreateMutexA(nullptr, FALSE, names.mutex));
  if (!mutex) return LastErrorOrFailure();
  const CBlockLock lock(mutex.Get());
  if (!lock.Held()) return LastErrorOrFailure();

  CProcessObject block;
  block.TakeOpened(::OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, names.block));
  if (!block)
    block.TakeCreated(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                           sizeof(ProcessSharedBlock), names.block));
  if (!block) return LastErrorOrFailure();
  const ScopedMappedView view(::MapViewOfFile(block.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                              sizeof(ProcessSharedBlock)));
  if (!view) return LastErrorOrFailure();
  auto* shared = static_cast<ProcessSharedBlock*>(view.Get());

  if (!shared->fields.privateNamespace) {
    (void)BoundedCopy(shared->fields.boundaryName, kSharedBlockNameChars, kBoundaryName);
    (void)BoundedCopy(shared->fields.aliasPrefix, kSharedBlockNameChars, kAliasPrefix);
    if (!CreateObjectNamespace(shared)) {
      *namespaceFailed = true;
      return LastErrorOrFailure();
    }
  }
  if (copy) std::memcpy(copy, &shared->fields, sizeof *copy);
  return kOk;
}

}  // namespace

ResultCode MakeProcessObjectNames(uint32_t processId, ProcessObjectNames* names) {
  if (!names) return kErrInvalidArg;
  const int id = static_cast<int>(processId);
  const ResultCode mutex =
      BoundedFormat(names->mutex, sizeof names->mutex, kMutexNameFormat, kIdentifier, id);
  const ResultCode block =
      BoundedFormat(names->block, sizeof names->block, kBlockNameFormat, kIdentifier, id);
  return mutex != kOk ? mutex : block;
}

ResultCode StartBaseLibrary() {
  const CStartLock lock;
  // A namespace that cannot be set up does not stop the start: the block
  // keeps no namespace handle, and MakeMutexName tries again.
  if (gStartCount == 0) (void)OpenProcessSharedBlock(nullptr);
  ++gStartCount;
  return kOk;
}

int32_t StopBaseLibrary() {
  const CStartLock lock;
  if (gStartCount == 0) return kBaseLibraryNotStarted;
  if (--gStartCount == 0) (void)CloseObjectNamespace();
  return 0;
}

ResultCode OpenProcessSharedBlock(SharedBlockFields* copy) {
  bool namespaceFailed = false;
  return OpenSharedBlock(copy, &namespaceFailed);
}

bool CreateObjectNamespace(ProcessSharedBlock* block) {
  if (!block) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  SharedBlockFields& fields = block->fields;
  if (fields.privateNamespace && fields.boundary) return true;

  fields.kernelModule = ::GetModuleHandleW(L"kernel32.dll");
  const NamespaceFunctions functions = NamespaceFunctionsIn(fields.kernelModule);
  if (!CanCreateNamespace(functions)) {
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  const CObjectAccessSids sids;
  wchar_t boundaryName[kSharedBlockNameChars];
  wchar_t alias[kSharedBlockNameChars];
  if (!sids.Everyone() || !Widen(fields.boundaryName, boundaryName) ||
      !Widen(fields.aliasPrefix, alias))
    return false;

  CBoundary boundary(functions);
  // Wine answers null without setting an error: that must not read as success.
  ::SetLastError(ERROR_SUCCESS);
  *boundary.Address() = functions.createBoundaryDescriptor(boundaryName, 0);
  if (!boundary.Get() || !AddSids(boundary.Address(), functions, sids)) return false;

  HANDLE privateNamespace = OpenOrCreateNamespace(functions, boundary.Get(), alias);
  if (!privateNamespace) return false;
  fields.boundary = boundary.Release();
  fields.privateNamespace = privateNamespace;
  return true;
}

ResultCode CloseObjectNamespace() {
  ProcessObjectNames names;
  const ResultCode named = MakeProcessObjectNames(::GetCurrentProcessId(), &names);
  if (named != kOk) return named;
  const ScopedHandle mutex(::OpenMutexA(SYNCHRONIZE, FALSE, names.mutex));
  if (!mutex) return LastErrorOrFailure();
  const CBlockLock lock(mutex.Get());
  if (!lock.Held()) return LastErrorOrFailure();

  const ScopedHandle block(::OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, names.block));
  if (!block) return kOk;
  const ScopedMappedView view(::MapViewOfFile(block.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                              sizeof(ProcessSharedBlock)));
  if (!view) return LastErrorOrFailure();
  SharedBlockFields& fields = static_cast<ProcessSharedBlock*>(view.Get())->fields;

  const NamespaceFunctions functions = NamespaceFunctionsIn(fields.kernelModule);
  if (!functions.closePrivateNamespace || !functions.deleteBoundaryDescriptor) return kOk;
  if (fields.privateNamespace) {
    // Without the destroy flag: other processes keep the namespace.
    (void)functions.closePrivateNamespace(fields.privateNamespace, 0);
    fields.privateNamespace = nullptr;
  }
  if (fields.boundary) {
    functions.deleteBoundaryDescriptor(fields.boundary);
    fields.boundary = nullptr;
  }
  return kOk;
}

ResultCode MakeMutexName(const char* name, char* out, size_t capacity) {
  if (!name || !out || capacity == 0) return kErrInvalidArg;
  const char* prefix = kPrefixBeforeVista;
  SharedBlockFields copy;
  if (GetOsVersionCode() >= kFirstNamespaceVersion) {
    bool namespaceFailed = false;
    const ResultCode opened = OpenSharedBlock(&copy, &namespaceFailed);
    if (opened == kOk) {
      copy.aliasPrefix[kSharedBlockNameChars - 1] = 0;
      prefix = copy.aliasPrefix;
    } else if (!namespaceFailed) {
      return opened;
    }
    // Without a namespace (Wine 8 lacks the functions; any system may refuse
    // them) the name is made as before Windows Vista. An error here would
    // make the single-instance guard take every start for a second instance.
  }
  (void)BoundedCopy(out, capacity, prefix);
  (void)BoundedAppend(out, capacity, kMutexNamePart);
  (void)BoundedAppend(out, capacity, name);
  return kOk;
}

void SetNamespaceFunctionsForTesting(const NamespaceFunctions* functions) {
  gTestFunctions = functions;
}
