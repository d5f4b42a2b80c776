/*
 * Reads RegCertFile's Src and StoreName, fills $[src] and $[store] in the description, and runs by
 * adding the file's certificate to the named store.
 */
#include "actions/cert/win/reg_cert_file_action.h"

#include "actions/cert/win/cert_store.h"
#include "script/script_node.h"

// StoreName may be left out ("MY"), but not given empty.
ResultCode CRegCertFileAction::ReadKindAttributes() {
  const ResultCode src = ReadRequiredText("Src", &src_);
  if (src != kOk) return src;
  const ResultCode store = Node()->GetAttribute("StoreName", &storeName_);
  if (store == kErrNoAttribute) return kOk;
  if (store != kOk) return store;
  // A StoreName given but empty is refused here, so an empty name never reaches OpenSystemStore,
  // which would take it as MY.
  return storeName_.IsEmpty() ? kErrInvalidArg : kOk;
}

void CRegCertFileAction::CompleteDescription(CDualString* text) const {
  ReplacePlaceholders(text, {{L"$[src]", src_.Wide()}, {L"$[store]", storeName_.Wide()}});
}

ResultCode CRegCertFileAction::ExecuteKind() {
  return AddCertificateFile(src_.Wide(), storeName_.Wide());
}
