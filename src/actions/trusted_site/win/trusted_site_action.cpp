/*
 * Reads the element's Url, fills $[url] into the description, and passes the url to SetTrustedSite
 * with the object source given at construction.
 */
#include "actions/trusted_site/win/trusted_site_action.h"

#include "actions/trusted_site/win/trusted_site.h"
#include "script/script_node.h"

ResultCode CTrustedSiteAction::ReadKindAttributes() { return ReadRequiredText("Url", &url_); }

void CTrustedSiteAction::CompleteDescription(CDualString* text) const {
  ReplacePlaceholders(text, {{L"$[url]", url_.Wide()}});
}

ResultCode CTrustedSiteAction::SetSite(bool remove) {
  return SetTrustedSite(url_.Wide(), remove, objects_);
}
