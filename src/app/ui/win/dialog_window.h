// A dialog window over a dialog-template resource, run by a message loop of
// our own so that the dialog sees every message before it is dispatched
// (keys meant for its buttons included) and so that a WM_QUIT posted by
// another thread ends it.
#pragma once

#include <windows.h>

#include <cstddef>

#include "base/win/scoped_handle.h"

class CDialogWindow {
 public:
  CDialogWindow(HINSTANCE instance, WORD templateId);
  virtual ~CDialogWindow();
  CDialogWindow(const CDialogWindow&) = delete;
  CDialogWindow& operator=(const CDialogWindow&) = delete;

  // Creates the dialog and runs its loop until it is closed (the code given
  // to Close) or a WM_QUIT arrives (IDCANCEL; the quit is not passed on).
  // -1 when the dialog cannot be created.
  INT_PTR RunModal();

  // Ends the loop with `code` once the current message has been handled.
  void Close(INT_PTR code);
  bool IsClosing() const { return closing_; }

  HWND Window() const { return window_.Get(); }
  HWND Item(int id) const { return ::GetDlgItem(window_.Get(), id); }
  HINSTANCE Instance() const { return instance_; }

 protected:
  // WM_INITDIALOG. FALSE when the dialog has closed itself.
  virtual BOOL OnInitDialog() { return TRUE; }
  // Every message of this thread before it is dispatched; true consumes it.
  virtual bool PreTranslateMessage(MSG* /*message*/) { return false; }
  // A click or other notification of a control.
  virtual void OnCommand(WORD /*id*/, WORD /*code*/, HWND /*control*/) {}
  // The close box, the system menu's Close and Alt+F4.
  virtual void OnCloseRequest() { Close(IDCANCEL); }
  // Any other message; true when handled, with `result` the dialog's answer.
  virtual bool OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                         INT_PTR* /*result*/) {
    return false;
  }

  // True when the message goes to this dialog or one of its controls.
  bool IsOwnWindow(HWND window) const;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  WORD templateId_;
  ScopedWindow window_;
  bool closing_ = false;
  INT_PTR closeCode_ = IDCANCEL;
};

// A command map: the control ids and the member functions their clicks call.
template <class Dialog>
struct CommandEntry {
  WORD id;
  void (Dialog::*handler)();
};

// Calls the handler of `id` in `map`; false when the map has none.
template <class Dialog, size_t N>
bool DispatchCommand(Dialog* dialog, const CommandEntry<Dialog> (&map)[N], WORD id) {
  for (const CommandEntry<Dialog>& entry : map) {
    if (entry.id != id) continue;
    (dialog->*entry.handler)();
    return true;
  }
  return false;
}
