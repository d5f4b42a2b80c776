#include "base/win/object_security.h"

#include <sddl.h>

#include <cstddef>
#include <utility>

#include "base/win/system_functions.h"

namespace {

// Low mandatory level, no write up.
constexpr wchar_t kLowIntegrityLabel[] = L"S:(ML;;NW;;;LW)";

// What one access-allowed entry for `sid` takes in a list.
DWORD AllowedEntrySize(PSID sid) {
  return static_cast<DWORD>(offsetof(ACCESS_ALLOWED_ACE, SidStart)) + ::GetLengthSid(sid);
}

}  // namespace

CObjectAccessSids::CObjectAccessSids() {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                  everyone_.Receive()))
    everyone_.Reset();
  // Asked of the system rather than built from its numbers: a system that
  // does not know app containers refuses it, and the objects are then opened
  // to Everyone alone.
  DWORD size = sizeof packages_;
  hasPackages_ = ::CreateWellKnownSid(WinBuiltinAnyPackageSid, nullptr, packages_, &size) != 0;
}

bool BuildOpenAccessDescriptor(SECURITY_DESCRIPTOR* descriptor, ScopedHeapBlock<ACL>* acl) {
  const CObjectAccessSids sids;
  return sids.Everyone() && BuildOpenAccessDescriptorFor(
                                sids.Everyone(), sids.AllApplicationPackages(), descriptor, acl);
}

bool BuildOpenAccessDescriptorFor(PSID everyone, PSID allPackages, SECURITY_DESCRIPTOR* descriptor,
                                  ScopedHeapBlock<ACL>* acl) {
  if (acl) acl->Reset();
  if (!everyone || !descriptor || !acl) return false;
  if (!::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)) return false;

  DWORD size = sizeof(ACL) + AllowedEntrySize(everyone);
  if (allPackages) size += AllowedEntrySize(allPackages);
  size = (size + sizeof(DWORD) - 1) & ~static_cast<DWORD>(sizeof(DWORD) - 1);
  ScopedHeapBlock<ACL> list = AllocateHeapBlock<ACL>(size);
  if (!list || !::InitializeAcl(list.Get(), size, ACL_REVISION)) return false;
  if (!::AddAccessAllowedAce(list.Get(), ACL_REVISION, GENERIC_ALL, everyone)) return false;
  if (allPackages && !::AddAccessAllowedAce(list.Get(), ACL_REVISION, GENERIC_ALL, allPackages))
    return false;
  if (!::SetSecurityDescriptorDacl(descriptor, TRUE, list.Get(), FALSE)) return false;
  *acl = std::move(list);
  return true;
}

bool ApplyLowIntegrityLabel(HANDLE object) {
  using ConvertFn = BOOL(WINAPI*)(LPCWSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
  static const auto convert = LookUpSystemFunction<ConvertFn>(
      L"advapi32", "ConvertStringSecurityDescriptorToSecurityDescriptorW");
  if (!convert) return false;
  ScopedLocalBlock label;
  if (!convert(kLowIntegrityLabel, SDDL_REVISION_1,
               reinterpret_cast<PSECURITY_DESCRIPTOR*>(label.Receive()), nullptr))
    return false;
  // The whole converted descriptor, label part only. SetSecurityInfo with the
  // label's list looks the same but under Wine 8 answers success and stores
  // an empty list.
  return ::SetKernelObjectSecurity(object, LABEL_SECURITY_INFORMATION, label.Get()) != 0;
}
