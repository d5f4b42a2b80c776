#include <windows.h>

#include "base/win/scoped_handle.h"
#include "engine/win/setup_engine.h"

namespace {

// Impersonation lasts until reverted; a failed revert leaves the thread
// under its own token, which is the process's anyway.
class ScopedSelfImpersonation {
 public:
  ScopedSelfImpersonation() : active_(::ImpersonateSelf(SecurityImpersonation) != FALSE) {}
  ~ScopedSelfImpersonation() { Revert(); }
  ScopedSelfImpersonation(const ScopedSelfImpersonation&) = delete;
  ScopedSelfImpersonation& operator=(const ScopedSelfImpersonation&) = delete;
  bool Revert() {
    if (!active_) return true;
    active_ = false;
    return ::RevertToSelf() != FALSE;
  }

 private:
  bool active_;
};

constexpr DWORD kAccessAllowed = 1;
constexpr DWORD kAccessAll = 3;

}  // namespace

// An access check on a descriptor that grants access to the Administrators
// alone: it passes exactly when the token holds that group enabled, which a
// filtered (not elevated) administrator's token does not.
int IsUserAdmin() {
  ScopedSelfImpersonation impersonation;
  ScopedHandle token;
  if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, FALSE, token.Receive())) {
    if (::GetLastError() != ERROR_NO_TOKEN) return 0;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return 0;
  }
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  ScopedSid admins;
  if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, admins.Receive())) {
    return 0;
  }
  const DWORD aclBytes = ::GetLengthSid(admins.Get()) + 16;
  ScopedHeapBlock<ACL> acl = AllocateHeapBlock<ACL>(aclBytes);
  SECURITY_DESCRIPTOR descriptor = {};
  if (!acl || !::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !::InitializeAcl(acl.Get(), aclBytes, ACL_REVISION2) ||
      !::AddAccessAllowedAce(acl.Get(), ACL_REVISION2, kAccessAll, admins.Get()) ||
      !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl.Get(), FALSE) ||
      !::SetSecurityDescriptorGroup(&descriptor, admins.Get(), FALSE) ||
      !::SetSecurityDescriptorOwner(&descriptor, admins.Get(), FALSE) ||
      !::IsValidSecurityDescriptor(&descriptor)) {
    return 0;
  }
  GENERIC_MAPPING mapping = {1, 2, 0, kAccessAll};
  BYTE privileges[20] = {};
  DWORD privilegesLength = sizeof privileges;
  DWORD granted = 0;
  BOOL status = FALSE;
  if (!::AccessCheck(&descriptor, token.Get(), kAccessAllowed, &mapping,
                     reinterpret_cast<PPRIVILEGE_SET>(privileges), &privilegesLength, &granted,
                     &status)) {
    return 0;
  }
  if (!impersonation.Revert()) return 0;
  return status ? 1 : 0;
}
