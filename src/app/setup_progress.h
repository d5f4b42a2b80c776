// What the setup program decides while and after the action list runs,
// apart from any window: which failed actions the run survives, how the
// progress bar moves, which result text ends the run, and the exit code a
// deployment tool reads.
#pragma once

#include <cstdint>

#include "base/setup_context.h"

class CActionProgress;

// True when a failed action of this kind does not stop the run. Kinds are
// compared exactly, letter case included.
bool IsToleratedFailure(const char* actionName, int32_t result);

// The localized key of the text that reports the run's end.
const char* ResultTextKey(SetupMode mode, bool succeeded);
// The localized key of the tip shown while the run works.
const char* WorkingTipKey(SetupMode mode);

// What the progress window does for one report of the run loop.
class CProgressView {
 public:
  virtual ~CProgressView() = default;
  virtual void ShowBar() = 0;
  virtual void SetBarPosition(uint32_t percent) = 0;
  // The step that goes right after the second-to-last action: its result
  // is not looked at.
  virtual void RunLateStep() = 0;
};

// One report of the run loop: moves the bar and answers the run loop
// (ProgressGoOn or ProgressStop).
int32_t HandleProgress(const CActionProgress& progress, CProgressView* view);

// How one run of the setup program ended, as a deployment tool needs to know.
enum class SetupEnd : int32_t {
  Succeeded = 0,
  Declined = 1,         // cancelled by the user, or a question answered No
  Failed = 2,
  AnotherInstance = 3,
};

// 0, 3010 (succeeded, a restart completes it), 1602, 1603 or 1618.
uint32_t ExitCodeFor(SetupEnd end, bool restartNeeded);
