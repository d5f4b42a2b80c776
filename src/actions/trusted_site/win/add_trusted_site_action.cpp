#include "actions/trusted_site/win/add_trusted_site_action.h"

#include "actions/trusted_site/win/trusted_site.h"

// A site the zone has already is where it should be.
ResultCode CAddTrustedSiteAction::ExecuteKind() {
  const ResultCode result = SetSite(false);
  return result == kSiteAlreadyMapped ? kOk : result;
}
