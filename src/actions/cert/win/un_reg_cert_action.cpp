/*
 * Reads UnRegCert's attributes, turns the CertType and KeySpec words into bit masks, and passes
 * them to RemoveCertificates on the named store, together with the optional provider and container
 * names.
 */
#include "actions/cert/win/un_reg_cert_action.h"

#include <string>

#include "actions/cert/win/cert_store.h"
#include "script/script_node.h"

namespace {

struct MaskWord {
  const wchar_t* word;
  uint32_t bit;
};

const MaskWord kCertTypeWords[] = {{L"RSA", kCertTypeRsa}, {L"SM2", kCertTypeSm2}};
const MaskWord kKeySpecWords[] = {{L"KEYEXCHANGE", kKeyUsageExchange},
                                  {L"SIGNATURE", kKeyUsageSignature}};

// The words are found anywhere in the text, in capitals, whatever separates
// them ("RSA|SM2").
template <size_t N>
uint32_t MaskOf(const CDualString& text, const MaskWord (&words)[N]) {
  uint32_t mask = 0;
  for (const MaskWord& word : words) {
    // The search is case-sensitive: "RSA|SM2" gives 1|2 = 3, but "rsa" gives 0.
    if (text.WideString().find(word.word) != std::wstring::npos) mask |= word.bit;
  }
  return mask;
}

// An empty name becomes null, which the selection reads as any provider or container.
const wchar_t* NameOrNone(const CDualString& name) { return name.IsEmpty() ? nullptr : name.Wide(); }

}  // namespace

ResultCode CUnRegCertAction::ReadKindAttributes() {
  ResultCode result = ReadRequiredText("StoreName", &storeName_);
  if (result == kOk) result = ReadRequiredText("CertType", &certType_);
  if (result == kOk) result = ReadRequiredText("KeySpec", &keySpec_);
  if (result != kOk) return result;
  // These are read only after the three required attributes succeed, and their own results are not
  // checked.
  ReadOptionalText("CspName", &cspName_);
  ReadOptionalText("CntName", &cntName_);
  return kOk;
}

void CUnRegCertAction::CompleteDescription(CDualString* text) const {
  ReplacePlaceholders(text, {{L"$[store]", storeName_.Wide()}, {L"$[src]", certType_.Wide()}});
}

ResultCode CUnRegCertAction::ExecuteKind() {
  return RemoveCertificates(MaskOf(certType_, kCertTypeWords), MaskOf(keySpec_, kKeySpecWords),
                            NameOrNone(cspName_), NameOrNone(cntName_), storeName_.Wide());
}
