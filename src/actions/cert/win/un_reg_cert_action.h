// UnRegCert: removes from a store the certificates whose private keys belong
// to the product's key provider, by key type and key usage.
#pragma once

#include "actions/action.h"

class CUnRegCertAction : public CAction {
 public:
  explicit CUnRegCertAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "UnRegCert"; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  CDualString storeName_;
  CDualString certType_;
  CDualString keySpec_;
  CDualString cspName_;
  CDualString cntName_;
};
