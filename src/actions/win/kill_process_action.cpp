#include "actions/win/kill_process_action.h"

#include "actions/win/process_operations.h"
#include "script/script_node.h"

// A present Name must not be empty; without one, the Pid must not be 0.
ResultCode CKillProcessAction::ReadKindAttributes() {
  const ResultCode name = ReadRequiredText("Name", &name_);
  if (name != kErrNoAttribute) return name;
  pid_ = ReadInt("Pid", 0);
  return pid_ != 0 ? kOk : kErrNoTemplate;
}

void CKillProcessAction::CompleteDescription(CDualString* text) const {
  const CDualString pid(pid_);
  ReplacePlaceholders(text, {{L"$[pname]", name_.IsEmpty() ? pid.Wide() : name_.Wide()}});
}

ResultCode CKillProcessAction::ExecuteKind() {
  if (!name_.IsEmpty()) return KillProcessByName(name_.Wide());
  // Whether the process was seen to end is no failure of the action either
  // way: a process that is already gone, or cannot be opened, is left alone
  // as the by-name search leaves it.
  KillProcessById(static_cast<uint32_t>(pid_));
  return kOk;
}
