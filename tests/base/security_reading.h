// Reading back what security a kernel object or a descriptor carries.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace security_reading {

struct Entry {
  BYTE type = 0;  // ACCESS_ALLOWED_ACE_TYPE, SYSTEM_MANDATORY_LABEL_ACE_TYPE...
  DWORD mask = 0;
  std::string sid;  // string form
};

// The entries of the object's mandatory label (the handle needs
// READ_CONTROL). False when the label cannot be read.
bool ReadLabel(HANDLE object, std::vector<Entry>* entries);

// The entries of the object's discretionary list.
bool ReadDacl(HANDLE object, std::vector<Entry>* entries);

// The entries of a list.
std::vector<Entry> EntriesOf(const ACL* list);

// The string form of a descriptor's discretionary list ("D:(A;;GA;;;WD)").
std::string DaclText(PSECURITY_DESCRIPTOR descriptor);

std::string SidText(PSID sid);

// Whether this system knows ALL APPLICATION PACKAGES (Windows 8 and later,
// and Wine).
bool SystemKnowsAllApplicationPackages();

// What an open-access descriptor names on this system: Everyone and, where
// the system knows it, ALL APPLICATION PACKAGES; as identifiers and as the
// list's string form.
std::vector<std::string> OpenAccessSids();
std::string OpenAccessDacl();

}  // namespace security_reading
