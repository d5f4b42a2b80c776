// DelTrustedSite: takes a site out of the Trusted Sites zone.
#pragma once

#include "actions/trusted_site/win/trusted_site_action.h"

class CDelTrustedSiteAction : public CTrustedSiteAction {
 public:
  // `objects` gives the managers; tests pass stand-ins.
  explicit CDelTrustedSiteAction(CScriptNode* node, CComObjectSource& objects = SystemComObjects())
      : CTrustedSiteAction(node, objects) {}
  const char* KindName() const override { return "DelTrustedSite"; }

 protected:
  [[nodiscard]] ResultCode ExecuteKind() override;
};
