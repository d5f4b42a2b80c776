// What AddTrustedSite and DelTrustedSite share: the site's address, its
// description, and where the managers come from.
#pragma once

#include "actions/action.h"
#include "actions/win/com_objects.h"

class CTrustedSiteAction : public CAction {
 protected:
  CTrustedSiteAction(CScriptNode* node, CComObjectSource& objects)
      : CAction(node), objects_(objects) {}

  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;

  // SetTrustedSite for the element's Url.
  [[nodiscard]] ResultCode SetSite(bool remove);

 private:
  CComObjectSource& objects_;
  CDualString url_;
};
