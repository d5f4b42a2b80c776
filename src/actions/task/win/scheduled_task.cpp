#include "actions/task/win/scheduled_task.h"

#include <windows.h>

#include <mstask.h>

#include <string>

#include "base/text_buffer.h"

namespace {

static_assert(kTaskNotFound == static_cast<ResultCode>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)),
              "the scheduler's code for a task it does not have");
static_assert(sizeof(TASK_TRIGGER) == 48, "the scheduler's trigger record");

constexpr WORD kStartHour = 0;
constexpr WORD kStartMinute = 1;
constexpr DWORD kMinutesInADay = 24 * 60;

// Starts at 00:01 and repeats every `interval` minutes for a day, every day
// from today (the system clock's date, in UTC).
TASK_TRIGGER DailyTrigger(int32_t interval) {
  SYSTEMTIME today = {};
  ::GetSystemTime(&today);
  TASK_TRIGGER trigger = {};
  trigger.cbTriggerSize = sizeof trigger;
  trigger.wBeginYear = today.wYear;
  trigger.wBeginMonth = today.wMonth;
  trigger.wBeginDay = today.wDay;
  trigger.wStartHour = kStartHour;
  trigger.wStartMinute = kStartMinute;
  trigger.MinutesDuration = kMinutesInADay;
  trigger.MinutesInterval = static_cast<DWORD>(interval);
  trigger.TriggerType = TASK_TIME_TRIGGER_DAILY;
  trigger.Type.Daily.DaysInterval = 1;
  return trigger;
}

// Empty when the system cannot say; the task is then saved without one.
std::wstring CurrentUserName() {
  PathBuffer name;
  DWORD size = static_cast<DWORD>(name.Capacity());
  return ::GetUserNameW(name.Data(), &size) ? name.Get() : L"";
}

HRESULT OpenTask(ITaskScheduler* scheduler, const wchar_t* name, ComPtr<ITask>* task) {
  return scheduler->Activate(name, IID_ITask, reinterpret_cast<IUnknown**>(task->Receive()));
}

HRESULT CreateTask(ITaskScheduler* scheduler, const TaskRequest& request) {
  HRESULT hr = scheduler->Delete(request.name);
  if (FAILED(hr) && hr != static_cast<HRESULT>(kTaskNotFound)) return hr;
  ComPtr<ITask> task;
  hr = scheduler->NewWorkItem(request.name, CLSID_CTask, IID_ITask,
                              reinterpret_cast<IUnknown**>(task.Receive()));
  if (FAILED(hr)) return hr;

  // The task is its own work item: Wine's task does not answer the work
  // item's id to QueryInterface, and Windows' answers the same object.
  IScheduledWorkItem* item = task.Get();
  // Settings that fail still leave a task worth saving.
  DWORD flags = 0;
  (void)item->GetFlags(&flags);
  (void)item->SetFlags(flags | TASK_FLAG_RUN_ONLY_IF_LOGGED_ON);
  (void)task->SetApplicationName(request.appPath);
  (void)task->SetParameters(request.parameters);
  // A task that runs only while its user is logged on takes no password.
  (void)item->SetAccountInformation(CurrentUserName().c_str(), nullptr);
  (void)item->SetComment(request.comment);

  WORD index = 0;
  ComPtr<ITaskTrigger> trigger;
  hr = item->CreateTrigger(&index, trigger.Receive());
  if (FAILED(hr)) return hr;
  TASK_TRIGGER daily = DailyTrigger(request.intervalMinutes);
  hr = trigger->SetTrigger(&daily);
  if (FAILED(hr)) return hr;

  ComPtr<IPersistFile> file;
  hr = task.As(&file);
  if (FAILED(hr)) return hr;
  (void)file->Save(nullptr, TRUE);
  return file->SaveCompleted(nullptr);
}

HRESULT DeleteTask(ITaskScheduler* scheduler, const wchar_t* name) {
  const HRESULT hr = scheduler->Delete(name);
  return hr == static_cast<HRESULT>(kTaskNotFound) ? S_OK : hr;
}

HRESULT RunTask(ITaskScheduler* scheduler, const wchar_t* name) {
  ComPtr<ITask> task;
  const HRESULT hr = OpenTask(scheduler, name, &task);
  return FAILED(hr) ? hr : task->Run();
}

HRESULT EndTask(ITaskScheduler* scheduler, const wchar_t* name) {
  ComPtr<ITask> task;
  HRESULT hr = OpenTask(scheduler, name, &task);
  if (FAILED(hr)) return hr;
  HRESULT status = S_OK;
  hr = task->GetStatus(&status);
  if (FAILED(hr)) return hr;
  return status == SCHED_S_TASK_RUNNING ? task->Terminate() : S_OK;
}

HRESULT Perform(ITaskScheduler* scheduler, const TaskRequest& request) {
  switch (request.operation) {
    case TaskOperation::Create:
      return CreateTask(scheduler, request);
    case TaskOperation::Delete:
      return DeleteTask(scheduler, request.name);
    case TaskOperation::Run:
      return RunTask(scheduler, request.name);
    case TaskOperation::End:
      return EndTask(scheduler, request.name);
  }
  return E_INVALIDARG;
}

}  // namespace

TaskOperation TaskCommand(const CDualString& type) {
  const std::wstring& text = type.WideString();
  if (text == L"Delete") return TaskOperation::Delete;
  if (text == L"Run") return TaskOperation::Run;
  if (text == L"End") return TaskOperation::End;
  return TaskOperation::Create;
}

ResultCode ManageScheduledTask(const TaskRequest& request, CComObjectSource& objects) {
  if (!request.name || !*request.name) return kOk;
  if (request.operation == TaskOperation::Create &&
      (!request.appPath || !*request.appPath || request.intervalMinutes == 0))
    return kOk;

  // Joined in pairs of its own only: the caller's COM stays as it was.
  ScopedCoInitialize com;
  const ResultCode joined = ComJoinFailure(com);
  if (joined != kOk) return joined;
  ComPtr<ITaskScheduler> scheduler;
  const HRESULT hr = objects.Create(CLSID_CTaskScheduler, IID_ITaskScheduler, &scheduler);
  if (FAILED(hr)) return ComResult(hr);
  return ComResult(Perform(scheduler.Get(), request));
}
