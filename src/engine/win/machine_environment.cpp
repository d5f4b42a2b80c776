/*
 * Backs the run loop's environment with the real machine: the administrator check calls the global
 * IsUserAdmin, and errors appear as error message boxes with no owner window.
 */
#include "engine/win/machine_environment.h"

#include <windows.h>

#include "engine/win/setup_engine.h"

namespace {

class CMachineEnvironment : public CRunEnvironment {
 public:
  bool IsUserAdmin() override { return ::IsUserAdmin() != 0; }
  void ShowError(const CDualString& text, const CDualString& caption) override {
    ::MessageBoxW(nullptr, text.Wide(), caption.Wide(), MB_ICONERROR);
  }
};

}  // namespace

CRunEnvironment* MachineEnvironment() {
  static CMachineEnvironment environment;
  return &environment;
}
