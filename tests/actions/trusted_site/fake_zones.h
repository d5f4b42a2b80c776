// Stand-ins for the system's Internet security and zone managers that keep
// the Trusted Sites zone as Windows keeps it: its attributes, and the sites
// mapped into it. Wine 8's security manager has no mappings at all
// (SetZoneMapping answers E_NOTIMPL), so the logic is tested against these.
#pragma once

#include <windows.h>

#include <urlmon.h>

#include <set>
#include <string>
#include <vector>

#include "actions/win/com_objects.h"

namespace zone_test {

// The zone and what the managers were asked. The mapping answers as Windows
// does: a site that is there already 0x80070050, removing one that is not
// there 0x80070002, and a site that is not https while the zone requires
// verification E_ACCESSDENIED.
struct ZoneState {
  ZoneState();

  DWORD flags;                    // the Trusted Sites zone's flags
  std::set<std::wstring> sites;   // mapped into it
  std::vector<DWORD> flagsAtMappings;  // the zone's flags when each mapping ran
  std::vector<HRESULT> mappingAnswers;  // what each mapping answered
  int attributeWrites = 0;

  // Faults to put in: a mapping, a write of the attributes that sets the
  // verification flag again, the creation of either manager.
  HRESULT mappingFault = S_OK;
  HRESULT restoreFault = S_OK;
  HRESULT securityCreationFault = S_OK;
  HRESULT zonesCreationFault = S_OK;
};

// The zone's usual flags, verification included.
constexpr DWORD kTrustedFlags = 0x47;

// Creates both managers over one state.
class FakeZoneSource : public CComObjectSource {
 public:
  explicit FakeZoneSource(ZoneState* state) : state_(state) {}
  HRESULT Create(REFCLSID classId, REFIID interfaceId, void** object) override;

 private:
  ZoneState* state_;
};

}  // namespace zone_test
