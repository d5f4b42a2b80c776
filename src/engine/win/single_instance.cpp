#include <windows.h>

#include "base/dual_string.h"
#include "base/win/base_library.h"
#include "base/win/object_security.h"
#include "base/win/scoped_handle.h"
#include "engine/win/setup_engine.h"

namespace {

constexpr size_t kMutexNameBytes = 260;

}  // namespace

int CSetupEngine::CheckSingleInstance(const char* name) {
  const char* product = name && *name ? name : context_.productCode.Ansi();
  char kernelName[kMutexNameBytes] = {};
  if (MakeMutexName(product, kernelName, sizeof kernelName) != kOk) return 0;
  const CDualString wideName(kernelName, kCodePageAnsi);

  ScopedHandle existing(::OpenMutexW(SYNCHRONIZE, FALSE, wideName.Wide()));
  if (existing) return 0;

  // Open to everyone and labelled low, so that every instance, whatever its
  // integrity level, sees the one that runs.
  // Without that descriptor the guard still works for this user.
  SECURITY_DESCRIPTOR descriptor = {};
  ScopedHeapBlock<ACL> acl;
  const bool open = BuildOpenAccessDescriptor(&descriptor, &acl);
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, open ? &descriptor : nullptr, FALSE};
  ScopedHandle created(::CreateMutexW(&attributes, FALSE, wideName.Wide()));
  // Another instance may have created it between the two calls.
  if (!created || ::GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  (void)ApplyLowIntegrityLabel(created.Get());
  instanceMutex_ = std::move(created);
  return 1;
}
