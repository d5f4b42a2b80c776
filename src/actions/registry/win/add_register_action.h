// AddRegister: writes one registry value, creating its key path.
#pragma once

#include "actions/action.h"
#include "actions/win/redirection_off.h"

#include <string>

class CAddRegisterAction : public CAction {
 public:
  explicit CAddRegisterAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "AddRegister"; }
  bool MayChangeAssociations() const override;

 protected:
  [[nodiscard]] ResultCode ReadKindAttributes() override;
  void CompleteDescription(CDualString* text) const override;
  [[nodiscard]] ResultCode ExecuteKind() override;

 private:
  ScopedRedirectionOff redirectionOff_;
  CDualString root_;
  CDualString subKey_;
  CDualString valueName_;
  CDualString valueType_;
  CDualString valueData_;
  bool key64_ = false;
  CDualString os_;
};

// "Root\SubKey\ValueName" for descriptions, both backslashes always present.
std::wstring JoinedRegistryPath(const CDualString& root, const CDualString& subKey,
                               const CDualString& valueName);

// "0aFF" gives 0A FF. False, with nothing stored, for an odd length or a
// character that is not a hexadecimal digit.
bool ParseHexBytes(const char* text, std::string* bytes);
