#include <windows.h>

#include <mstask.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "action_script.h"
#include "action_test_support.h"
#include "actions/action.h"
#include "actions/action_factory.h"
#include "actions/task/win/scheduled_task.h"
#include "actions/task/win/set_app_task_scheduler_action.h"
#include "com_test_support.h"
#include "recording_scheduler.h"

namespace {

using namespace action_test;
using task_test::RecordingSchedulerSource;

// The template for descriptions: $[name] and $[type] take the element's attribute values, as the
// expected strings in the first test show.
const char kDescriptions[] =
    "<SetAppTaskScheduler><en_us>Task $[name]: $[type]</en_us></SetAppTaskScheduler>";

// A task as the scheduler keeps it, read back by name.
struct SavedTask {
  // Holds the answer of creating the scheduler or, if that worked, of Activate; the other fields
  // are filled only when this is a success.
  HRESULT found = E_FAIL;  // what opening it answered
  std::wstring program;
  std::wstring parameters;
  std::wstring comment;
  DWORD flags = 0;
  WORD triggers = 0;
  TASK_TRIGGER trigger = {};
};

// Takes over a string the task returned, copying it and freeing it with CoTaskMemFree; a null
// string becomes an empty one.
std::wstring Taken(LPWSTR text) {
  std::wstring taken = text ? text : L"";
  ::CoTaskMemFree(text);
  return taken;
}

SavedTask ReadTask(const std::wstring& name) {
  ScopedCoInitialize com;
  SavedTask saved;
  ComPtr<ITaskScheduler> scheduler;
  saved.found = SystemComObjects().Create(CLSID_CTaskScheduler, IID_ITaskScheduler, &scheduler);
  if (FAILED(saved.found)) return saved;
  ComPtr<ITask> task;
  saved.found = scheduler->Activate(name.c_str(), IID_ITask,
                                    reinterpret_cast<IUnknown**>(task.Receive()));
  if (FAILED(saved.found)) return saved;
  LPWSTR text = nullptr;
  if (SUCCEEDED(task->GetApplicationName(&text))) saved.program = Taken(text);
  if (SUCCEEDED(task->GetParameters(&text))) saved.parameters = Taken(text);
  if (SUCCEEDED(task->GetComment(&text))) saved.comment = Taken(text);
  // These answers are not checked, so flags and triggers stay zero unless the calls write them.
  task->GetFlags(&saved.flags);
  task->GetTriggerCount(&saved.triggers);
  ComPtr<ITaskTrigger> trigger;
  // Only the first trigger is read, and cbTriggerSize must be set before ITaskTrigger::GetTrigger,
  // which uses it to know the size of the structure.
  if (saved.triggers && SUCCEEDED(task->GetTrigger(0, trigger.Receive()))) {
    saved.trigger.cbTriggerSize = sizeof saved.trigger;
    trigger->GetTrigger(&saved.trigger);
  }
  return saved;
}

// What completing a task's save answers on this platform, asked of a task
// that is never saved: Wine 8 answers E_NOTIMPL (see the README).
HRESULT PlatformSaveCompleted() {
  ScopedCoInitialize com;
  ComPtr<ITaskScheduler> scheduler;
  ComPtr<ITask> task;
  ComPtr<IPersistFile> file;
  HRESULT hr = SystemComObjects().Create(CLSID_CTaskScheduler, IID_ITaskScheduler, &scheduler);
  // Each step runs only if the one before it succeeded, so the first failing code is returned. The
  // work item gets a unique name but is never saved.
  if (SUCCEEDED(hr)) {
    hr = scheduler->NewWorkItem(UniqueName(L"SetupProbe").c_str(), CLSID_CTask, IID_ITask,
                                reinterpret_cast<IUnknown**>(task.Receive()));
  }
  if (SUCCEEDED(hr)) hr = task.As(&file);
  return SUCCEEDED(hr) ? file->SaveCompleted(nullptr) : hr;
}

// The action tests' probe program, built beside this folder.
std::wstring ProbePath() {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring probe(self);
  // Drops the file name and climbs one folder to reach helpers. For C:\t\bin\tests.exe this gives
  // C:\t\bin\..\helpers\action_probe.exe, which GetFullPathNameW turns into
  // C:\t\helpers\action_probe.exe.
  probe.erase(probe.rfind(L'\\'));
  probe += L"\\..\\helpers\\action_probe.exe";
  wchar_t full[MAX_PATH] = {};
  ::GetFullPathNameW(probe.c_str(), MAX_PATH, full, nullptr);
  return full;
}

std::wstring CurrentUser() {
  wchar_t name[260] = {};
  DWORD size = 260;
  // Answers an empty string if GetUserNameW fails. That is why the account test also checks that
  // the recorded account is not empty, since two empty strings would match.
  return ::GetUserNameW(name, &size) ? name : L"";
}

// Runs SetAppTaskScheduler elements through the factory as the run loop
// does, for tasks of unique names that are deleted afterwards.
class TaskTest : public testing::Test {
 protected:
  TaskTest() : name_(UniqueName(L"SetupTask")), program_(ProbePath()) {}
  // Deletes the test's task through a scheduler of its own and ignores the answer, so the task
  // goes even when a test stopped midway, and a missing task costs nothing.
  ~TaskTest() override {
    ScopedCoInitialize com;
    ComPtr<ITaskScheduler> scheduler;
    if (SUCCEEDED(SystemComObjects().Create(CLSID_CTaskScheduler, IID_ITaskScheduler, &scheduler)))
      scheduler->Delete(name_.c_str());
  }

  ResultCode Run(const std::string& element, std::wstring* description = nullptr) {
    return RunAsRunLoop(&factory_, element, kDescriptions, description);
  }
  ResultCode Recorded(const std::string& element) {
    // Each call builds a new factory over recording_, so its faults and record carry over from
    // call to call within a test and are not reset here.
    com_test::KindsOver<CSetAppTaskSchedulerAction> factory(&recording_);
    const ResultCode result = RunAsRunLoop(&factory, element, kDescriptions);
    // A count above zero after the run means some wrapper handed out on the element's path was
    // never released.
    EXPECT_EQ(0, com_test::LiveStandIns()) << "everything taken is released";
    return result;
  }
  // An element for this test's task.
  std::string Element(const char* type, const std::string& extra = "") const {
    // For type Delete and name N this gives <SetAppTaskScheduler Name="N" Type="Delete"/>. The
    // extra text goes in as written, so it must begin with a space.
    return "<SetAppTaskScheduler Name=\"" + ToUtf8(name_) + "\" Type=\"" + type + "\"" + extra +
           "/>";
  }
  std::string Create(const std::string& parameters, const char* interval = "30") const {
    // The interval is 30 unless one is given, and the parameters go in as written, so any quotes
    // in them must be escaped as &quot;.
    return Element("Create", " AppPath=\"" + ToUtf8(program_) + "\" Param=\"" + parameters +
                                 "\" Description=\"made by the tests\" Interval=\"" + interval +
                                 "\"");
  }

  std::wstring name_;
  std::wstring program_;
  CActionFactory factory_;
  RecordingSchedulerSource recording_;
};

// Only the exact type Create gets the program and its parameters appended in brackets, with the
// space between them kept even when Param is absent; lower-case create and the other types show
// the type alone.
TEST_F(TaskTest, DescriptionsEndWithTheCommandOfACreate) {
  struct {
    const char* element;
    const wchar_t* expected;
  } const cases[] = {
      {"<SetAppTaskScheduler Name=\"T\" Type=\"Create\" AppPath=\"C:\\a.exe\" Param=\"-x 1\" "
       "Interval=\"5\"/>",
       L"Task T: Create[C:\\a.exe -x 1]"},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"Create\" AppPath=\"C:\\a.exe\" Interval=\"5\"/>",
       L"Task T: Create[C:\\a.exe ]"},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"create\" AppPath=\"C:\\a.exe\"/>",
       L"Task T: create"},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"Delete\"/>", L"Task T: Delete"},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"End\" AppPath=\"C:\\a.exe\"/>", L"Task T: End"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, DescriptionOf(&factory_, c.element, kDescriptions)) << c.element;
  }
}

TEST_F(TaskTest, AttributesFollowTheirRules) {
  struct {
    const char* element;
    ResultCode expected;
  } const cases[] = {
      {"<SetAppTaskScheduler Type=\"Delete\"/>", kErrNoAttribute},
      {"<SetAppTaskScheduler Name=\"\" Type=\"Delete\"/>", kErrInvalidArg},
      {"<SetAppTaskScheduler Name=\"T\"/>", kErrNoAttribute},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"\"/>", kErrInvalidArg},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"Delete\" Param=\"\"/>", kErrInvalidArg},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"Delete\" AppPath=\"\"/>", kErrInvalidArg},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"Delete\" Interval=\"\"/>", kErrInvalidArg},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"Create\" Interval=\"5\"/>", kErrNoAttribute},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"Create\" AppPath=\"a.exe\"/>", kErrNoAttribute},
      {"<SetAppTaskScheduler Name=\"T\" Type=\"Create\" AppPath=\"a.exe\" Interval=\"\"/>",
       kErrInvalidArg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    std::wstring text = L"untouched";
    // A missing Name or Type, or a Create without AppPath or Interval, gives kErrNoAttribute,
    // while any attribute that is present but empty gives kErrInvalidArg.
    EXPECT_EQ(c.expected, Run(c.element, &text)) << "Describe fails, the run stops";
  }
}

// Type names match case-sensitively: anything that is not exactly Delete, Run or End, the empty
// string included, chooses Create.
TEST(TaskCommandTest, OnlyExactNamesChooseOtherThanCreate) {
  struct {
    const wchar_t* type;
    TaskOperation expected;
  } const cases[] = {
      {L"Create", TaskOperation::Create}, {L"Delete", TaskOperation::Delete},
      {L"Run", TaskOperation::Run},       {L"End", TaskOperation::End},
      {L"create", TaskOperation::Create}, {L"delete", TaskOperation::Create},
      {L"RUN", TaskOperation::Create},    {L"Stop", TaskOperation::Create},
      {L"", TaskOperation::Create},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.type));
    CDualString type;
    type.Assign(c.type);
    EXPECT_EQ(c.expected, TaskCommand(type));
  }
}

// Wine's scheduler saves the task and then answers E_NOTIMPL to completing
// the save, which Create passes on as it passes on any answer of that call.
TEST_F(TaskTest, CreateMakesTheTaskOfTheElement) {
  const HRESULT saveCompleted = PlatformSaveCompleted();
  if (com_test::IsWine()) {
    EXPECT_EQ(E_NOTIMPL, saveCompleted);
  }
  SYSTEMTIME today = {};
  ::GetSystemTime(&today);
  // The &quot; in the element is decoded, so the saved parameters read -a "b c". The run answers
  // the probed code, which is not S_OK where the platform's completing step fails.
  EXPECT_EQ(static_cast<ResultCode>(saveCompleted), Run(Create("-a &quot;b c&quot;")));

  const SavedTask saved = ReadTask(name_);
  ASSERT_EQ(S_OK, saved.found);
  EXPECT_EQ(program_, saved.program);
  EXPECT_EQ(L"-a \"b c\"", saved.parameters);
  EXPECT_EQ(L"made by the tests", saved.comment);
  EXPECT_EQ(static_cast<DWORD>(TASK_FLAG_RUN_ONLY_IF_LOGGED_ON),
            saved.flags & TASK_FLAG_RUN_ONLY_IF_LOGGED_ON);
  ASSERT_EQ(1, saved.triggers);
  const TASK_TRIGGER& trigger = saved.trigger;
  // The trigger runs daily from today's date at 00:01, lasts 1440 minutes and repeats every 30,
  // the element's Interval, so the program runs every half hour around the clock.
  EXPECT_EQ(today.wYear, trigger.wBeginYear);
  EXPECT_EQ(today.wMonth, trigger.wBeginMonth);
  EXPECT_EQ(today.wDay, trigger.wBeginDay);
  EXPECT_EQ(0, trigger.wStartHour);
  EXPECT_EQ(1, trigger.wStartMinute);
  EXPECT_EQ(1440u, trigger.MinutesDuration);
  EXPECT_EQ(30u, trigger.MinutesInterval);
  EXPECT_EQ(TASK_TIME_TRIGGER_DAILY, trigger.TriggerType);
  EXPECT_EQ(1, trigger.Type.Daily.DaysInterval);
}

// The account is not saved with the task, so the recording scheduler shows
// what the task was told.
TEST_F(TaskTest, CreatedTaskRunsAsTheLoggedOnUserWithoutPassword) {
  (void)Recorded(Create("x"));
  // The task must exist, so the record belongs to a create that went through.
  EXPECT_EQ(S_OK, ReadTask(name_).found);
  const task_test::TaskRecord& record = recording_.record;
  EXPECT_TRUE(record.accountSet);
  EXPECT_EQ(CurrentUser(), record.account);
  EXPECT_FALSE(record.account.empty());
  EXPECT_FALSE(record.passwordGiven);
  EXPECT_EQ(static_cast<DWORD>(TASK_FLAG_RUN_ONLY_IF_LOGGED_ON),
            record.flagsSet & TASK_FLAG_RUN_ONLY_IF_LOGGED_ON);
}

TEST_F(TaskTest, CreateAgainReplacesTheTask) {
  const ResultCode saveCompleted = static_cast<ResultCode>(PlatformSaveCompleted());
  ASSERT_EQ(saveCompleted, Run(Create("first", "30")));
  ASSERT_EQ(saveCompleted, Run(Create("second", "45")));
  const SavedTask saved = ReadTask(name_);
  ASSERT_EQ(S_OK, saved.found);
  EXPECT_EQ(L"second", saved.parameters);
  EXPECT_EQ(1, saved.triggers);
  EXPECT_EQ(45u, saved.trigger.MinutesInterval);
}

// "create" creates, but needs neither program nor interval, and without them
// does nothing; an interval of 0 does nothing either.
TEST_F(TaskTest, CreateWithoutProgramOrIntervalDoesNothing) {
  const std::string cases[] = {
      Element("create"),
      Element("create", " AppPath=\"" + ToUtf8(program_) + "\""),
      Create("x", "0"),
      Create("x", "none"),
  };
  // No case reaches COM. A missing program, a missing interval, an interval of 0 and one that is
  // not a number all finish with kOk before a scheduler is asked for, so schedulersCreated stays 0
  // through every case.
  for (const std::string& element : cases) {
    SCOPED_TRACE(element);
    EXPECT_EQ(kOk, Recorded(element));
    EXPECT_EQ(static_cast<HRESULT>(kTaskNotFound), ReadTask(name_).found);
    EXPECT_EQ(0, recording_.record.schedulersCreated);
  }
}

TEST_F(TaskTest, DeleteRemovesTheTaskAndForgivesAMissingOne) {
  (void)Run(Create("x"));
  ASSERT_EQ(S_OK, ReadTask(name_).found);
  EXPECT_EQ(kOk, Run(Element("Delete")));
  EXPECT_EQ(static_cast<HRESULT>(kTaskNotFound), ReadTask(name_).found);
  // A second Delete of the task, now missing, still answers kOk.
  EXPECT_EQ(kOk, Run(Element("Delete")));
}

TEST_F(TaskTest, RunAndEndOfATaskThatIsNotRunning) {
  (void)Run(Create("x"));
  ASSERT_EQ(S_OK, ReadTask(name_).found);
  // Ending a task that is not running and running it both answer kOk, and neither removes the
  // task.
  EXPECT_EQ(kOk, Run(Element("End")));
  EXPECT_EQ(kOk, Run(Element("Run")));
  EXPECT_EQ(S_OK, ReadTask(name_).found);
}

TEST_F(TaskTest, RunAndEndOfAMissingTaskAnswerTheSchedulersCode) {
  // With no task, Run and End pass on the scheduler's not-found code, unlike Delete, which answers
  // kOk.
  EXPECT_EQ(kTaskNotFound, Run(Element("Run")));
  EXPECT_EQ(kTaskNotFound, Run(Element("End")));
}

TEST_F(TaskTest, EndTerminatesARunningTask) {
  (void)Run(Create("x"));
  // reportRunning makes the task look running so End calls Terminate, and Terminate's S_FALSE is a
  // success code.
  recording_.faults.reportRunning = true;
  recording_.faults.terminate = S_FALSE;
  EXPECT_EQ(kOk, Recorded(Element("End"))) << "success codes become 0";
  EXPECT_TRUE(recording_.record.terminated);
  // A failing Terminate's code is passed on as the result of the run.
  recording_.faults.terminate = SCHED_E_TASK_NOT_RUNNING;
  EXPECT_EQ(static_cast<ResultCode>(SCHED_E_TASK_NOT_RUNNING), Recorded(Element("End")));
}

// A failing step answers its code, and everything taken before it is
// released.
TEST_F(TaskTest, EveryFailingStepAnswersItsCode) {
  using Faults = task_test::TaskFaults;
  struct {
    const char* step;
    HRESULT Faults::*fault;
    const char* type;
  } const cases[] = {
      {"scheduler", &Faults::create, "Create"},
      {"delete before create", &Faults::deleteTask, "Create"},
      {"new task", &Faults::newWorkItem, "Create"},
      {"trigger", &Faults::createTrigger, "Create"},
      {"trigger's settings", &Faults::setTrigger, "Create"},
      {"saving", &Faults::persistFile, "Create"},
      {"delete", &Faults::deleteTask, "Delete"},
      {"open for run", &Faults::activate, "Run"},
      {"open for end", &Faults::activate, "End"},
      {"status", &Faults::getStatus, "End"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // Clearing the faults first leaves only this case's step failing. The task made through the
    // plain factory gives Delete, Run and End a task to find, so their failure comes from the
    // fault and not from a missing task.
    recording_.faults = Faults{};
    (void)Run(Create("kept"));
    recording_.faults.*c.fault = E_ACCESSDENIED;
    const bool create = std::strcmp(c.type, "Create") == 0;
    // The Create cases send a full Create element so the run gets past the early checks. The
    // delete-before-create case can only fail if Create deletes the old task before making the new
    // one.
    const std::string element = create ? Create("new") : Element(c.type);
    EXPECT_EQ(static_cast<ResultCode>(E_ACCESSDENIED), Recorded(element));
  }
}

// The setup worker has joined COM; a task operation joins in pairs of its
// own and leaves the worker's COM as it was.
TEST_F(TaskTest, CallerComIsLeftAlone) {
  // For each COM model the caller joins COM first: joined must be S_OK, the Delete must answer
  // kOk, and stillJoined shows the caller's COM is still in place after the action.
  for (const com_test::ComModel& c : com_test::kCallerModels) {
    SCOPED_TRACE(c.name);
    ResultCode result = kErrGeneral;
    const com_test::CallerCom caller =
        com_test::RunAsComCaller(c.model, [&] { result = Run(Element("Delete")); });
    EXPECT_EQ(S_OK, caller.joined);
    EXPECT_EQ(kOk, result);
    EXPECT_TRUE(caller.stillJoined);
  }
}

}  // namespace
