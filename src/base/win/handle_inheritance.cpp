/*
 * Starts a process that inherits only the named handles, passed as a handle-list attribute in
 * STARTUPINFOEXW. CHandleListAttribute copies the handles, sizes and fills a heap attribute list,
 * and must live until CreateProcessW returns. Without handles, inheritance is switched off.
 */
#include "base/win/handle_inheritance.h"

#include <vector>

#include "base/win/scoped_handle.h"

namespace {

// An attribute list naming the handles to inherit, deleted with the object.
class CHandleListAttribute {
 public:
  CHandleListAttribute(const HANDLE* handles, size_t count) : handles_(handles, handles + count) {
    SIZE_T bytes = 0;
    (void)::InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);  // asks for the size
    if (bytes == 0) return;
    block_ = AllocateHeapBlock<_PROC_THREAD_ATTRIBUTE_LIST>(bytes);
    if (!block_ || !::InitializeProcThreadAttributeList(block_.Get(), 1, 0, &bytes)) return;
    // Set before the update, so the destructor deletes the list even when the update fails.
    initialized_ = true;
    ready_ = ::UpdateProcThreadAttribute(block_.Get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                         handles_.data(), handles_.size() * sizeof(HANDLE),
                                         nullptr, nullptr) != FALSE;
  }
  ~CHandleListAttribute() {
    if (initialized_) ::DeleteProcThreadAttributeList(block_.Get());
  }
  CHandleListAttribute(const CHandleListAttribute&) = delete;
  CHandleListAttribute& operator=(const CHandleListAttribute&) = delete;

  bool IsReady() const { return ready_; }
  LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return block_.Get(); }

 private:
  // Copied because the list keeps a pointer to this array, not the handles themselves.
  std::vector<HANDLE> handles_;  // the list points here while it lives
  ScopedHeapBlock<_PROC_THREAD_ATTRIBUTE_LIST> block_;
  bool initialized_ = false;
  bool ready_ = false;
};

}  // namespace

bool CreateProcessInheriting(const wchar_t* application, wchar_t* commandLine, DWORD creationFlags,
                             const STARTUPINFOW& startup, const HANDLE* handles, size_t count,
                             PROCESS_INFORMATION* started) {
  // No handles: bInheritHandles FALSE, so nothing is inherited and no attribute list is built.
  if (count == 0) {
    STARTUPINFOW plain = startup;
    plain.cb = sizeof plain;
    return ::CreateProcessW(application, commandLine, nullptr, nullptr, FALSE, creationFlags,
                            nullptr, nullptr, &plain, started) != FALSE;
  }
  CHandleListAttribute attribute(handles, count);
  // Without a ready list it fails rather than fall back to inheriting everything.
  if (!attribute.IsReady()) return false;
  STARTUPINFOEXW extended = {};
  extended.StartupInfo = startup;
  // cb must give the extended size for the system to read lpAttributeList.
  extended.StartupInfo.cb = sizeof extended;
  extended.lpAttributeList = attribute.Get();
  // TRUE is required for the handle list to apply; the list then limits inheritance to its
  // handles.
  return ::CreateProcessW(application, commandLine, nullptr, nullptr, TRUE,
                          creationFlags | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                          &extended.StartupInfo, started) != FALSE;
}
