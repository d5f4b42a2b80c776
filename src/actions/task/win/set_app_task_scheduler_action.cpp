/*
 * Reads a SetAppTaskScheduler element's attributes, with stricter rules when Type is exactly
 * "Create", and completes the element's description. It then hands a TaskRequest to
 * ManageScheduledTask, using the object source given at construction. ReadKindAttributes must run
 * before the other two methods, because they use the fields it fills.
 */
#include "actions/task/win/set_app_task_scheduler_action.h"

#include <cstdlib>
#include <string>

#include "actions/task/win/scheduled_task.h"
#include "script/script_node.h"

// Only the exact "Create" needs a program and an interval; a Type such as
// "create" creates too (TaskCommand), but without them it does nothing.
bool CSetAppTaskSchedulerAction::IsCreate() const { return type_.WideString() == L"Create"; }

ResultCode CSetAppTaskSchedulerAction::ReadNonEmptyIfPresent(const char* name,
                                                             CDualString* out) const {
  // A missing attribute, answered as kErrNoAttribute, counts as success. Any other failure of the
  // read is passed up.
  const ResultCode result = ReadRequiredText(name, out);
  return result == kErrNoAttribute ? kOk : result;
}

ResultCode CSetAppTaskSchedulerAction::ReadKindAttributes() {
  ResultCode result = ReadRequiredText("Name", &name_);
  if (result == kOk) result = ReadRequiredText("Type", &type_);
  if (result == kOk) result = ReadNonEmptyIfPresent("Param", &param_);
  if (result == kOk) {
    // IsCreate reads type_, so Type has to be read before this step. If Type is missing, the chain
    // has already stopped here.
    result = IsCreate() ? ReadRequiredText("AppPath", &appPath_)
                        : ReadNonEmptyIfPresent("AppPath", &appPath_);
  }
  if (result != kOk) return result;
  ReadOptionalText("Description", &description_);
  result = IsCreate() ? ReadRequiredText("Interval", &interval_)
                      : ReadNonEmptyIfPresent("Interval", &interval_);
  if (result != kOk) return result;
  // As atoi reads it: leading digits, and 0 for text without any.
  intervalMinutes_ = static_cast<int32_t>(std::wcstol(interval_.Wide(), nullptr, 10));
  return kOk;
}

void CSetAppTaskSchedulerAction::CompleteDescription(CDualString* text) const {
  ReplacePlaceholders(text, {{L"$[name]", name_.Wide()}, {L"$[type]", type_.Wide()}});
  if (!IsCreate()) return;
  const std::wstring command = L"[" + appPath_.WideString() + L" " + param_.WideString() + L"]";
  text->Append(command.c_str());
}

ResultCode CSetAppTaskSchedulerAction::ExecuteKind() {
  const TaskRequest request = {name_.Wide(),     appPath_.Wide(),     param_.Wide(),
                               intervalMinutes_, TaskCommand(type_), description_.Wide()};
  return ManageScheduledTask(request, objects_);
}
