/*
 * Wraps the system's task scheduler so a test can watch and steer what the code under test does to
 * a task. RecordingSchedulerSource::Create builds the real scheduler and hands out a
 * RecordingScheduler. Its NewWorkItem and Activate wrap each ITask they return in a RecordingTask,
 * whose CreateTrigger wraps each new trigger in a RecordingTrigger. All three read the source's
 * one TaskFaults at call time, and RecordingTask writes into its TaskRecord, so a test can set
 * faults before a run and read the record after it. Any call that is not faulted goes to the
 * wrapped system object.
 */
#include "recording_scheduler.h"

#include "com_test_support.h"

namespace task_test {

namespace {

using com_test::StandIn;

// Passes the three ITaskTrigger calls to the system's trigger, and only SetTrigger can be made to
// fail. It keeps a pointer to the source's faults rather than a copy, so a fault set after the
// trigger was made still applies.
class RecordingTrigger : public StandIn<ITaskTrigger> {
 public:
  // CreateTrigger hands over the reference the system gave it, and Attach takes that reference
  // without adding another.
  RecordingTrigger(ITaskTrigger* real, const TaskFaults* faults)
      : StandIn(IID_ITaskTrigger), real_(ComPtr<ITaskTrigger>::Attach(real)), faults_(faults) {}

  // Any fault other than S_OK is answered in place of the system's call, so a faulted SetTrigger
  // leaves the real trigger as it was.
  HRESULT WINAPI SetTrigger(const PTASK_TRIGGER trigger) override {
    return faults_->setTrigger != S_OK ? faults_->setTrigger : real_->SetTrigger(trigger);
  }
  HRESULT WINAPI GetTrigger(PTASK_TRIGGER trigger) override { return real_->GetTrigger(trigger); }
  HRESULT WINAPI GetTriggerString(LPWSTR* text) override { return real_->GetTriggerString(text); }

 private:
  ComPtr<ITaskTrigger> real_;
  const TaskFaults* faults_;
};

// Stands between the code under test and one system task. It can fault CreateTrigger, GetStatus
// and Terminate, records the account, flags and termination, and passes every other call to the
// real task unchanged.
class RecordingTask : public StandIn<ITask> {
 public:
  RecordingTask(ITask* real, RecordingSchedulerSource* source)
      : StandIn(IID_ITask), real_(ComPtr<ITask>::Attach(real)), source_(source) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    // ITask extends IScheduledWorkItem, so that interface is answered with this wrapper as ITask.
    // If the real task answered it instead, the caller would get an object that skips the
    // recording.
    if (IsEqualIID(id, IID_IScheduledWorkItem)) return StandIn::QueryInterface(IID_ITask, object);
    // A persistFile fault makes the request for IPersistFile fail, which is how the save step of a
    // create is made to fail; the out pointer is cleared, as a failing QueryInterface must do.
    if (IsEqualIID(id, IID_IPersistFile) && faults().persistFile != S_OK) {
      *object = nullptr;
      return faults().persistFile;
    }
    const HRESULT own = StandIn::QueryInterface(id, object);
    return own == E_NOINTERFACE ? real_->QueryInterface(id, object) : own;
  }

  // What the tests look at.
  HRESULT WINAPI CreateTrigger(WORD* index, ITaskTrigger** trigger) override {
    // A fault here skips the system call, so no trigger is added. On success the system's trigger
    // is wrapped so setTrigger faults can reach it; on failure the out pointer is null and the
    // system's code is returned.
    if (faults().createTrigger != S_OK) return faults().createTrigger;
    ITaskTrigger* real = nullptr;
    const HRESULT hr = real_->CreateTrigger(index, &real);
    *trigger = SUCCEEDED(hr) ? new RecordingTrigger(real, &faults()) : nullptr;
    return hr;
  }
  HRESULT WINAPI GetStatus(HRESULT* status) override {
    // A status fault wins over reportRunning. With reportRunning set the real task is not asked at
    // all, so a task that never ran looks running and End goes on to Terminate.
    if (faults().getStatus != S_OK) return faults().getStatus;
    if (!faults().reportRunning) return real_->GetStatus(status);
    *status = SCHED_S_TASK_RUNNING;
    return S_OK;
  }
  HRESULT WINAPI Terminate() override {
    // Recorded before the fault check, so terminated is true even when a fault keeps the call from
    // reaching the system.
    record().terminated = true;
    return faults().terminate != S_OK ? faults().terminate : real_->Terminate();
  }
  HRESULT WINAPI SetFlags(DWORD flags) override {
    record().flagsSet = flags;
    return real_->SetFlags(flags);
  }
  HRESULT WINAPI SetAccountInformation(LPCWSTR account, LPCWSTR password) override {
    record().accountSet = true;
    // A null account is recorded as an empty string, and only whether a password was given is
    // kept, not its text.
    record().account = account ? account : L"";
    record().passwordGiven = password != nullptr;
    return real_->SetAccountInformation(account, password);
  }

  // The rest reaches the system's task unchanged.
  HRESULT WINAPI DeleteTrigger(WORD index) override { return real_->DeleteTrigger(index); }
  HRESULT WINAPI GetTriggerCount(WORD* count) override { return real_->GetTriggerCount(count); }
  HRESULT WINAPI GetTrigger(WORD index, ITaskTrigger** trigger) override {
    return real_->GetTrigger(index, trigger);
  }
  HRESULT WINAPI GetTriggerString(WORD index, LPWSTR* text) override {
    return real_->GetTriggerString(index, text);
  }
  HRESULT WINAPI GetRunTimes(const LPSYSTEMTIME begin, const LPSYSTEMTIME end, WORD* count,
                             LPSYSTEMTIME* times) override {
    return real_->GetRunTimes(begin, end, count, times);
  }
  HRESULT WINAPI GetNextRunTime(SYSTEMTIME* next) override { return real_->GetNextRunTime(next); }
  HRESULT WINAPI SetIdleWait(WORD idle, WORD deadline) override {
    return real_->SetIdleWait(idle, deadline);
  }
  HRESULT WINAPI GetIdleWait(WORD* idle, WORD* deadline) override {
    return real_->GetIdleWait(idle, deadline);
  }
  HRESULT WINAPI Run() override { return real_->Run(); }
  HRESULT WINAPI EditWorkItem(HWND parent, DWORD reserved) override {
    return real_->EditWorkItem(parent, reserved);
  }
  HRESULT WINAPI GetMostRecentRunTime(SYSTEMTIME* last) override {
    return real_->GetMostRecentRunTime(last);
  }
  HRESULT WINAPI GetExitCode(DWORD* code) override { return real_->GetExitCode(code); }
  HRESULT WINAPI SetComment(LPCWSTR comment) override { return real_->SetComment(comment); }
  HRESULT WINAPI GetComment(LPWSTR* comment) override { return real_->GetComment(comment); }
  HRESULT WINAPI SetCreator(LPCWSTR creator) override { return real_->SetCreator(creator); }
  HRESULT WINAPI GetCreator(LPWSTR* creator) override { return real_->GetCreator(creator); }
  HRESULT WINAPI SetWorkItemData(WORD size, BYTE data[]) override {
    return real_->SetWorkItemData(size, data);
  }
  HRESULT WINAPI GetWorkItemData(WORD* size, BYTE** data) override {
    return real_->GetWorkItemData(size, data);
  }
  HRESULT WINAPI SetErrorRetryCount(WORD count) override {
    return real_->SetErrorRetryCount(count);
  }
  HRESULT WINAPI GetErrorRetryCount(WORD* count) override {
    return real_->GetErrorRetryCount(count);
  }
  HRESULT WINAPI SetErrorRetryInterval(WORD interval) override {
    return real_->SetErrorRetryInterval(interval);
  }
  HRESULT WINAPI GetErrorRetryInterval(WORD* interval) override {
    return real_->GetErrorRetryInterval(interval);
  }
  HRESULT WINAPI GetFlags(DWORD* flags) override { return real_->GetFlags(flags); }
  HRESULT WINAPI GetAccountInformation(LPWSTR* account) override {
    return real_->GetAccountInformation(account);
  }
  HRESULT WINAPI SetApplicationName(LPCWSTR name) override {
    return real_->SetApplicationName(name);
  }
  HRESULT WINAPI GetApplicationName(LPWSTR* name) override {
    return real_->GetApplicationName(name);
  }
  HRESULT WINAPI SetParameters(LPCWSTR parameters) override {
    return real_->SetParameters(parameters);
  }
  HRESULT WINAPI GetParameters(LPWSTR* parameters) override {
    return real_->GetParameters(parameters);
  }
  HRESULT WINAPI SetWorkingDirectory(LPCWSTR directory) override {
    return real_->SetWorkingDirectory(directory);
  }
  HRESULT WINAPI GetWorkingDirectory(LPWSTR* directory) override {
    return real_->GetWorkingDirectory(directory);
  }
  HRESULT WINAPI SetPriority(DWORD priority) override { return real_->SetPriority(priority); }
  HRESULT WINAPI GetPriority(DWORD* priority) override { return real_->GetPriority(priority); }
  HRESULT WINAPI SetTaskFlags(DWORD flags) override { return real_->SetTaskFlags(flags); }
  HRESULT WINAPI GetTaskFlags(DWORD* flags) override { return real_->GetTaskFlags(flags); }
  HRESULT WINAPI SetMaxRunTime(DWORD milliseconds) override {
    return real_->SetMaxRunTime(milliseconds);
  }
  HRESULT WINAPI GetMaxRunTime(DWORD* milliseconds) override {
    return real_->GetMaxRunTime(milliseconds);
  }

 private:
  // Read through source_ on every call, so a change a test makes to the source's faults takes
  // effect at once, even on tasks already handed out.
  TaskFaults& faults() { return source_->faults; }
  TaskRecord& record() { return source_->record; }

  ComPtr<ITask> real_;
  RecordingSchedulerSource* source_;
};

// Passes on the system scheduler's answers, with faults for Delete, NewWorkItem and Activate, and
// with each ITask it returns wrapped for recording.
class RecordingScheduler : public StandIn<ITaskScheduler> {
 public:
  RecordingScheduler(ITaskScheduler* real, RecordingSchedulerSource* source)
      : StandIn(IID_ITaskScheduler), real_(ComPtr<ITaskScheduler>::Attach(real)), source_(source) {}

  HRESULT WINAPI Delete(LPCWSTR name) override {
    return faults().deleteTask != S_OK ? faults().deleteTask : real_->Delete(name);
  }
  HRESULT WINAPI NewWorkItem(LPCWSTR name, REFCLSID classId, REFIID id, IUnknown** item) override {
    // A fault stops the call before the system sees it, so no work item is made; otherwise the
    // answer goes through Wrapped.
    if (faults().newWorkItem != S_OK) return faults().newWorkItem;
    return Wrapped(real_->NewWorkItem(name, classId, id, item), id, item);
  }
  HRESULT WINAPI Activate(LPCWSTR name, REFIID id, IUnknown** item) override {
    if (faults().activate != S_OK) return faults().activate;
    return Wrapped(real_->Activate(name, id, item), id, item);
  }

  // The rest reaches the system's scheduler unchanged.
  HRESULT WINAPI SetTargetComputer(LPCWSTR computer) override {
    return real_->SetTargetComputer(computer);
  }
  HRESULT WINAPI GetTargetComputer(LPWSTR* computer) override {
    return real_->GetTargetComputer(computer);
  }
  HRESULT WINAPI Enum(IEnumWorkItems** items) override { return real_->Enum(items); }
  HRESULT WINAPI AddWorkItem(LPCWSTR name, IScheduledWorkItem* item) override {
    return real_->AddWorkItem(name, item);
  }
  HRESULT WINAPI IsOfType(LPCWSTR name, REFIID id) override { return real_->IsOfType(name, id); }

 private:
  TaskFaults& faults() { return source_->faults; }

  // A task the system handed out, seen through a recording wrapper.
  HRESULT Wrapped(HRESULT hr, REFIID id, IUnknown** item) {
    // Only a successful request for IID_ITask is wrapped. The reference the system put in *item
    // moves into the new wrapper, which the caller then owns, and a request for any other
    // interface comes back as the system's own object.
    if (SUCCEEDED(hr) && IsEqualIID(id, IID_ITask)) {
      *item = new RecordingTask(static_cast<ITask*>(*item), source_);
    }
    return hr;
  }

  ComPtr<ITaskScheduler> real_;
  RecordingSchedulerSource* source_;
};

}  // namespace

HRESULT RecordingSchedulerSource::Create(REFCLSID classId, REFIID interfaceId, void** object) {
  *object = nullptr;
  // Every request is counted before the fault check, so a count of zero shows that the code under
  // test never asked for a scheduler.
  ++record.schedulersCreated;
  if (faults.create != S_OK) return faults.create;
  // Only the task scheduler class asked for as ITaskScheduler is served; any other pair is
  // answered as an unregistered class.
  if (!IsEqualCLSID(classId, CLSID_CTaskScheduler) || !IsEqualIID(interfaceId, IID_ITaskScheduler))
    return REGDB_E_CLASSNOTREG;
  ComPtr<ITaskScheduler> real;
  const HRESULT hr = SystemComObjects().Create(classId, interfaceId, &real);
  if (FAILED(hr)) return hr;
  ITaskScheduler* owned = real.Get();
  // The AddRef gives the wrapper a reference of its own for its Attach, while real keeps and
  // releases the one it received.
  owned->AddRef();
  *object = static_cast<ITaskScheduler*>(new RecordingScheduler(owned, this));
  return S_OK;
}

}  // namespace task_test
