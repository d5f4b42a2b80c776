/*
 * Reads back the security of kernel objects and descriptors as strings and entries for the tests
 * to compare. ReadLabel and ReadDacl share one reader that fetches the requested list with
 * GetSecurityInfo and flattens it with EntriesOf. DaclText and SidText turn descriptors and
 * identifiers into SDDL text. OpenAccessSids and OpenAccessDacl choose their expectation by
 * whether the system can build the ALL APPLICATION PACKAGES identifier.
 */
#include "security_reading.h"

#include <aclapi.h>
#include <sddl.h>

#include "base/win/scoped_handle.h"

namespace security_reading {
namespace {

bool ReadList(HANDLE object, SECURITY_INFORMATION part, std::vector<Entry>* entries) {
  // Cleared first, so the caller sees an empty vector when the read fails.
  entries->clear();
  ScopedLocalBlock descriptor;
  PACL list = nullptr;
  const bool label = part == LABEL_SECURITY_INFORMATION;
  // The label comes back in the SACL slot and the discretionary list in the DACL slot. list points
  // into descriptor, which is freed when the wrapper leaves scope, so the entries are copied out
  // before returning.
  if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, part, nullptr, nullptr, label ? nullptr : &list,
                        label ? &list : nullptr,
                        reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.Receive())) !=
      ERROR_SUCCESS)
    return false;
  *entries = EntriesOf(list);
  return true;
}

}  // namespace

bool ReadLabel(HANDLE object, std::vector<Entry>* entries) {
  return ReadList(object, LABEL_SECURITY_INFORMATION, entries);
}

bool ReadDacl(HANDLE object, std::vector<Entry>* entries) {
  return ReadList(object, DACL_SECURITY_INFORMATION, entries);
}

std::vector<Entry> EntriesOf(const ACL* list) {
  std::vector<Entry> entries;
  // A null list yields no entries.
  if (!list) return entries;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* raw = nullptr;
    // Stops at the first entry GetAce cannot return and keeps the entries read so far.
    if (!::GetAce(const_cast<ACL*>(list), i, &raw)) break;
    // Allowed and label entries share this layout: header, mask, identifier.
    const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
    Entry entry;
    entry.type = ace->Header.AceType;
    entry.mask = ace->Mask;
    // SidStart is the first DWORD of the SID stored inline in the entry, so its address is the SID
    // itself.
    entry.sid = SidText(const_cast<DWORD*>(&ace->SidStart));
    entries.push_back(entry);
  }
  return entries;
}

std::string DaclText(PSECURITY_DESCRIPTOR descriptor) {
  ScopedLocalBlock text;
  if (!::ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
          reinterpret_cast<LPSTR*>(text.Receive()), nullptr))
    return "(cannot convert)";
  return static_cast<const char*>(text.Get());
}

std::string SidText(PSID sid) {
  ScopedLocalBlock text;
  if (!::ConvertSidToStringSidA(sid, reinterpret_cast<LPSTR*>(text.Receive()))) return "(bad SID)";
  return static_cast<const char*>(text.Get());
}

bool SystemKnowsAllApplicationPackages() {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  // CreateWellKnownSid fails when the system does not know this identifier, and that failure is
  // the test.
  return ::CreateWellKnownSid(WinBuiltinAnyPackageSid, nullptr, sid, &size) != 0;
}

std::vector<std::string> OpenAccessSids() {
  if (SystemKnowsAllApplicationPackages()) return {"S-1-1-0", "S-1-15-2-1"};
  return {"S-1-1-0"};
}

std::string OpenAccessDacl() {
  return SystemKnowsAllApplicationPackages() ? "D:(A;;GA;;;WD)(A;;GA;;;AC)" : "D:(A;;GA;;;WD)";
}

}  // namespace security_reading
