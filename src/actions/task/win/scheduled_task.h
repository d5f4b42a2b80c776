// Tasks of the Windows Task Scheduler, by name, through its 1.0 interfaces
// (ITaskScheduler, ITask, ITaskTrigger, IPersistFile).
#pragma once

#include <cstdint>

#include "actions/win/com_objects.h"
#include "base/dual_string.h"
#include "base/result_codes.h"

enum class TaskOperation : int32_t { Create = 0, Delete = 1, Run = 2, End = 3 };

// The operation a Type names, compared exactly: "Create", "Delete", "Run",
// "End". Any other text, "create" included, creates.
TaskOperation TaskCommand(const CDualString& type);

// The scheduler's answer for a task it does not have
// (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)).
constexpr ResultCode kTaskNotFound = 0x80070002;

struct TaskRequest {
  const wchar_t* name;
  const wchar_t* appPath;     // Create: the program the task starts
  const wchar_t* parameters;  // Create: its parameters, may be empty
  int32_t intervalMinutes;    // Create: minutes between two starts
  TaskOperation operation;
  const wchar_t* comment;     // Create: the task's comment, may be empty
};

// Create replaces any task of the name by one that starts the program for
// the logged-on user (its account, no password) at 00:01 and then every
// intervalMinutes for a day, every day from today. Delete removes the task;
// one that is not there is no failure. Run starts it now; End ends it when it
// runs. Nothing happens, and the answer is 0, without a name, or for Create
// without a program or with an interval of 0. Otherwise 0, or the COM result
// of the call that failed; a Create answers what completing the save
// answers. The calling thread's COM is joined and left as it was.
[[nodiscard]] ResultCode ManageScheduledTask(const TaskRequest& request,
                                             CComObjectSource& objects = SystemComObjects());
