// A source whose task scheduler is the system's own, seen through wrappers
// that record what the task is told and can put a fault in at any step.
// Wine's scheduler does the work; the wrappers show what a task file cannot
// (the account and its password are not saved with the task) and the paths
// that only a failing call takes.
#pragma once

#include <windows.h>

#include <mstask.h>

#include <string>

#include "actions/win/com_objects.h"

namespace task_test {

// A fault for a step; S_OK means the system's own call answers.
struct TaskFaults {
  HRESULT create = S_OK;        // creating the scheduler
  HRESULT deleteTask = S_OK;    // ITaskScheduler::Delete
  HRESULT newWorkItem = S_OK;   // ITaskScheduler::NewWorkItem
  HRESULT activate = S_OK;      // ITaskScheduler::Activate
  HRESULT createTrigger = S_OK;  // ITask::CreateTrigger
  HRESULT setTrigger = S_OK;    // ITaskTrigger::SetTrigger
  HRESULT persistFile = S_OK;   // ITask::QueryInterface for IPersistFile
  HRESULT getStatus = S_OK;     // ITask::GetStatus
  bool reportRunning = false;   // GetStatus answers SCHED_S_TASK_RUNNING
  HRESULT terminate = S_OK;     // ITask::Terminate, which then does not reach the system
};

// What the task was told.
struct TaskRecord {
  int schedulersCreated = 0;
  bool accountSet = false;
  std::wstring account;
  bool passwordGiven = false;
  DWORD flagsSet = 0;
  bool terminated = false;
};

class RecordingSchedulerSource : public CComObjectSource {
 public:
  HRESULT Create(REFCLSID classId, REFIID interfaceId, void** object) override;

  TaskFaults faults;
  TaskRecord record;
};

}  // namespace task_test
