#include "app/setup_progress.h"

#include <cstring>

#include "base/result_codes.h"
#include "engine/run_loop.h"

namespace {

struct Tolerance {
  const char* kind;
  bool everyFailure;  // otherwise only a key or value that is gone already
};

// A registry value that is gone already is what a deletion wants; the
// others are conveniences whose failure leaves the product working.
constexpr Tolerance kTolerated[] = {
    {"DelRegister", false},
    {"AddTrustedSite", true},
    {"DelTrustedSite", true},
    {"KillProcess", true},
    {"SetAppTaskScheduler", true},
};

}  // namespace

bool IsToleratedFailure(const char* actionName, int32_t result) {
  if (!actionName) return false;
  for (const Tolerance& entry : kTolerated) {
    if (std::strcmp(entry.kind, actionName) != 0) continue;
    return entry.everyFailure || static_cast<ResultCode>(result) == kWinErrFileNotFound;
  }
  return false;
}

const char* ResultTextKey(SetupMode mode, bool succeeded) {
  if (mode == ModeInstall) return succeeded ? "IDS_INSTALL_OK" : "IDS_INSTALL_FAILED";
  return succeeded ? "IDS_UNINSTALL_OK" : "IDS_UNINSTALL_FAILED";
}

const char* WorkingTipKey(SetupMode mode) {
  return mode == ModeInstall ? "IDS_TIP_INSTALLING_PRODUCT" : "IDS_TIP_UNINSTALLING_PRODUCT";
}

// The loop reports twice per action, so the bar shows the share of finished
// actions while the next one runs; the last report before the final action
// is where the late step belongs.
int32_t HandleProgress(const CActionProgress& progress, CProgressView* view) {
  view->ShowBar();
  if (progress.completed + 1 != progress.total) {
    // Unsigned, as the bar has always computed it; total is never 0 here
    // since the loop reports only for elements of a non-empty list.
    view->SetBarPosition(progress.total ? progress.completed * 100u / progress.total : 0u);
  } else if (progress.executed == 1) {
    view->RunLateStep();
    view->SetBarPosition(100);
  }
  if (progress.result == 0) return ProgressGoOn;
  return IsToleratedFailure(progress.name.Narrow(), progress.result) ? ProgressGoOn : ProgressStop;
}

uint32_t ExitCodeFor(SetupEnd end, bool restartNeeded) {
  switch (end) {
    case SetupEnd::Succeeded:
      return restartNeeded ? 3010u : 0u;
    case SetupEnd::Declined:
      return 1602u;
    case SetupEnd::AnotherInstance:
      return 1618u;
    case SetupEnd::Failed:
      break;
  }
  return 1603u;
}
