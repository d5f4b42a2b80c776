// AddTrustedSite: puts a site into the Trusted Sites zone.
#pragma once

#include "actions/trusted_site/win/trusted_site_action.h"

class CAddTrustedSiteAction : public CTrustedSiteAction {
 public:
  // `objects` gives the managers; tests pass stand-ins.
  explicit CAddTrustedSiteAction(CScriptNode* node, CComObjectSource& objects = SystemComObjects())
      : CTrustedSiteAction(node, objects) {}
  const char* KindName() const override { return "AddTrustedSite"; }

 protected:
  [[nodiscard]] ResultCode ExecuteKind() override;
};
