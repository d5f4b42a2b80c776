// Security of the kernel objects that the product's modules share: open to
// every process, app containers included, and labelled low integrity, so
// that a low-integrity or app-container module can open what setup created.
#pragma once

#include <windows.h>

#include "base/win/scoped_handle.h"

// Everyone and, where the system knows it, ALL APPLICATION PACKAGES: the
// identifiers the shared objects are opened to. Systems before Windows 8 do
// not know the second one; the work then goes on with Everyone alone.
class CObjectAccessSids {
 public:
  CObjectAccessSids();
  CObjectAccessSids(const CObjectAccessSids&) = delete;
  CObjectAccessSids& operator=(const CObjectAccessSids&) = delete;

  // Null when it could not be made (no memory).
  PSID Everyone() const { return everyone_.Get(); }
  // Null where the system does not know it. (Windows takes identifiers as
  // non-const pointers, and reads them only.)
  PSID AllApplicationPackages() const {
    return hasPackages_ ? const_cast<BYTE*>(packages_) : nullptr;
  }

 private:
  ScopedSid everyone_;
  alignas(DWORD) BYTE packages_[SECURITY_MAX_SID_SIZE];
  bool hasPackages_ = false;
};

// Makes `descriptor` (the caller's storage, revision 1) grant all access to
// Everyone and ALL APPLICATION PACKAGES. Its discretionary list is a block of
// the process heap handed to `acl`, which must outlive every use of the
// descriptor. False when a step failed; `acl` is then empty.
[[nodiscard]] bool BuildOpenAccessDescriptor(SECURITY_DESCRIPTOR* descriptor,
                                             ScopedHeapBlock<ACL>* acl);

// The same for given identifiers; `allPackages` may be null, as on systems
// that do not know it.
[[nodiscard]] bool BuildOpenAccessDescriptorFor(PSID everyone, PSID allPackages,
                                                SECURITY_DESCRIPTOR* descriptor,
                                                ScopedHeapBlock<ACL>* acl);

// Labels the kernel object low integrity, no write up. The handle needs
// WRITE_OWNER access. True when the label was set.
[[nodiscard]] bool ApplyLowIntegrityLabel(HANDLE object);
