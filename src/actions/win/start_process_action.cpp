#include "actions/win/start_process_action.h"

#include "actions/win/process_operations.h"
#include "base/codepage.h"
#include "script/script_node.h"

// A failed Src is the result, but the other attributes are read anyway.
ResultCode CStartProcessAction::ReadKindAttributes() {
  const ResultCode src = ReadRequiredText("Src", &src_);
  // The command line is taken as the document has it and read as ANSI text,
  // which is how the programs it is meant for read their command lines.
  if (const char* raw = Node()->GetAttributeRaw("CmdLine", nullptr)) {
    cmdLine_.Assign(raw, kCodePageAnsi, cmdLine_.NarrowCodePage());
  }
  silent_ = ReadBool("Silent", true);
  wait_ = ReadBool("Wait", true);
  return src;
}

void CStartProcessAction::CompleteDescription(CDualString* text) const {
  ReplacePlaceholders(text, {{L"$[src]", src_.Wide()}});
  if (!cmdLine_.IsEmpty()) {
    text->Append(L" CmdLine=\"");
    text->Append(cmdLine_);
    text->Append(L"\"");
  }
  text->Append(L" Silent=\"");
  text->Append(BoolText(silent_));
  text->Append(L"\" Wait=\"");
  text->Append(BoolText(wait_));
  text->Append(L"\"");
}

ResultCode CStartProcessAction::ExecuteKind() {
  return RunProgram(src_.Wide(), cmdLine_.Wide(), silent_, wait_ ? kWaitWithoutLimit : 0);
}
