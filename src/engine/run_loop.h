// The action run loop: the script's action list for the run's operation,
// each element created, described and executed through the factory, with a
// progress callback before and after each execution; and the shorter loop
// over the finishing list.
#pragma once

#include <cstdint>

#include "base/dual_string.h"
#include "base/ref_object.h"
#include "base/result_codes.h"

class CActionFactory;
class CPropertyBag;
class CScriptNode;
class CSetupContext;
class CSetupLog;
class CSetupScript;

// What the callback sees of the run.
class CActionProgress : public CRefObject {
 public:
  uint32_t total = 0;      // elements in the list
  uint32_t completed = 0;  // executions finished (a repeat takes one back)
  CDualString name;        // element name of the current action
  CDualString description;
  uint32_t executed = 0;   // 1 once the current action has executed
  int32_t result = 0;      // its Execute result; -1 when none could be created
};

// Answers of the callback.
enum ProgressAnswer : int32_t {
  ProgressGoOn = 0,
  ProgressStop = 1,
  ProgressRepeat = 2,  // honoured only after an execution
};

using ProgressCallback = int32_t (*)(CActionProgress* progress, CPropertyBag* userData);

// What the run needs from the machine, so that the loop itself is portable.
class CRunEnvironment {
 public:
  virtual ~CRunEnvironment() = default;
  virtual bool IsUserAdmin() = 0;
  // An error message without an owner window.
  virtual void ShowError(const CDualString& text, const CDualString& caption) = 0;
};

// The engine's parts the loops work with. The cancel flag is written by
// another thread and read between elements.
struct RunLoopParts {
  const CSetupScript* script = nullptr;
  CActionFactory* factory = nullptr;
  CSetupContext* context = nullptr;
  const volatile int32_t* cancelFlag = nullptr;
  CRunEnvironment* environment = nullptr;
  // Where each action's outcome is written; may be null.
  CSetupLog* log = nullptr;
  // A quiet run shows no message: its failures are in the log and the
  // exit code.
  bool quiet = false;
  // Set when an action ran that may have changed file associations
  // (CAction::MayChangeAssociations); may be null.
  bool* associationsTouched = nullptr;
};

// The action list and finishing list for a list selector; null when the
// selector has none.
const char* ActionListName(int32_t listSelector);
const char* FinishListName(int32_t listSelector);

// The message shown without administrator rights, unless the script has
// "IDS_NEED_ADMIN" (text) and "ProductName" (caption).
extern const wchar_t kNeedAdminText[];
extern const wchar_t kNeedAdminCaption[];

// Runs the action list; the run's result code goes to `result` when given.
// 1 when that code is 0, else 0.
int RunActionList(const RunLoopParts& parts, ProgressCallback callback, CPropertyBag* userData,
                  ResultCode* result = nullptr);

// Runs the finishing list without descriptions or callback. 1 when it ran
// through or was cancelled; 0 when it is missing or an action failed.
int RunFinishList(const RunLoopParts& parts);
