// DelRegister: deletes one value, or a whole key with everything below it.
#pragma once

#include "actions/action.h"
#include "actions/win/redirection_off.h"

class CDelRegisterAction : public CAction {
 public:
  explicit CDelRegisterAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "DelRegister"; }
  bool MayChangeAssociations() const override;

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  ScopedRedirectionOff redirectionOff_;
  CDualString root_;
  CDualString subKey_;
  CDualString valueName_;  // empty: the key SubKey and its whole subtree
  bool key64_ = false;
  CDualString os_;
};
