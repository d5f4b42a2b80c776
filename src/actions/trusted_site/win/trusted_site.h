// Sites of the Trusted Sites zone, through the system's Internet security
// manager (the mappings) and zone manager (the zone's attributes).
#pragma once

#include "actions/win/com_objects.h"
#include "base/result_codes.h"

// The security manager's answer to adding a site the zone already has
// (HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)).
constexpr ResultCode kSiteAlreadyMapped = 0x80070050;

// Maps `url` into the Trusted Sites zone, or takes it out. While the zone
// admits only verified (https) servers, the requirement is lifted for the
// moment of the mapping, so that plain http sites can be added, and it is
// put back on every path. 0; kErrInvalidArg for an empty url; or the COM
// result that stopped it (joining COM, creating a manager, the mapping, or
// putting the requirement back).
[[nodiscard]] ResultCode SetTrustedSite(const wchar_t* url, bool remove,
                                        CComObjectSource& objects = SystemComObjects());
