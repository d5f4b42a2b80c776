#include "actions/trusted_site/win/del_trusted_site_action.h"

// A site the zone does not have answers the manager's code: the worker
// decides whether that matters.
ResultCode CDelTrustedSiteAction::ExecuteKind() { return SetSite(true); }
