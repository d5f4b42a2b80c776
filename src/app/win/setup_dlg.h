// CSetupDlg: the setup program's one window. Its initialisation opens the
// package and asks what must be asked; its buttons start the work on a
// worker thread, cancel it and finish.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/setup_progress.h"
#include "app/ui/win/dialog_window.h"
#include "base/win/scoped_handle.h"

class CActionProgress;
class CDualString;
class CPropertyBag;
class CSetupEngine;
class CSetupLog;

// The step that belongs right after the second-to-last action of a list
// (the browser's root certificate); its answer is not looked at.
using LateStep = int (*)();

// Paints the product logo into a rectangle of a DC; false when the file
// cannot be drawn.
using LogoPainter = bool (*)(HDC dc, const RECT& rect, const wchar_t* pngPath);

// Writes the moves left to the next restart since the `*seen`-th to the
// log, and moves `*seen` on.
void LogNewDeferrals(CSetupLog* log, size_t* seen);

// Where the product's logo lies below the extraction root.
extern const wchar_t kLogoRelativePath[];

class CSetupDlg : public CDialogWindow, private CProgressView {
 public:
  // The key of the dialog's address in the worker's user data.
  static constexpr uint16_t kDialogKey = 20;

  CSetupDlg(HINSTANCE instance, CSetupEngine* engine);
  ~CSetupDlg() override;

  // Unset: the run has no late step.
  void SetLateStep(LateStep step) { lateStep_ = step; }
  void SetLogoPainter(LogoPainter painter) { logoPainter_ = painter; }

  // How the dialog ended; Declined until something else is known.
  SetupEnd End() const { return static_cast<SetupEnd>(end_); }
  // True when an action of this run left a replacement or deletion to the
  // next restart; the setup's own clean-up does not count.
  bool RestartNeeded() const { return restartNeeded_ != 0; }
  // Waits until a worker that was started has ended.
  void WaitForWorker();

  // The run loop's progress callback: ProgressStop or ProgressGoOn.
  static int32_t OnActionProgress(CActionProgress* progress, CPropertyBag* userData);
  // The worker thread: 1 when the run succeeded, 0 when it failed, -1 when
  // it was cancelled.
  static DWORD WINAPI SetupWorkerThread(void* dialog);

  int32_t SetupState() const { return setupState_; }

 protected:
  BOOL OnInitDialog() override;
  bool PreTranslateMessage(MSG* message) override;
  void OnCommand(WORD id, WORD code, HWND control) override;
  void OnCloseRequest() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;

 private:
  void OnInstallButton();
  void OnCancelButton();
  void OnFinishButton();
  void OnPaint();

  // CProgressView, called on the worker thread.
  void ShowBar() override;
  void SetBarPosition(uint32_t percent) override;
  void RunLateStep() override;

  bool InstallMode() const;
  // The key's text, or an empty text when the script has none; `found`
  // tells which.
  bool LookUp(const char* key, CDualString* text) const;
  void SetText(int id, const char* key, bool* found = nullptr);
  void Show(int id, bool shown);
  void EndWith(SetupEnd end) { end_ = static_cast<int32_t>(end); }
  DWORD RunWorker();
  // Called after the action lists, before the setup's own clean-up.
  void NoteDeferrals();
  bool StartWorker();

  CSetupEngine* engine_;
  ScopedIcon bigIcon_;
  ScopedIcon smallIcon_;
  LateStep lateStep_ = nullptr;
  LogoPainter logoPainter_ = nullptr;
  ScopedHandle worker_;
  // Shared with the worker: single 32-bit values, one writer each.
  volatile int32_t setupState_ = 0;
  volatile int32_t cancelRequested_ = 0;
  volatile int32_t end_ = static_cast<int32_t>(SetupEnd::Declined);
  volatile int32_t restartNeeded_ = 0;
  uint32_t deferralsBefore_ = 0;
  size_t deferralsLogged_ = 0;
};
