// RegCertFile: adds the certificate of a package file to a system store.
#pragma once

#include "actions/action.h"

class CRegCertFileAction : public CAction {
 public:
  explicit CRegCertFileAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "RegCertFile"; }

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  CDualString src_;
  CDualString storeName_{L"MY"};
};
