#include "app/ui/win/dialog_window.h"

CDialogWindow::CDialogWindow(HINSTANCE instance, WORD templateId)
    : instance_(instance), templateId_(templateId) {}

CDialogWindow::~CDialogWindow() = default;

INT_PTR CDialogWindow::RunModal() {
  closing_ = false;
  closeCode_ = IDCANCEL;
  HWND created = ::CreateDialogParamW(instance_, MAKEINTRESOURCEW(templateId_), nullptr,
                                      &CDialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
  if (!created) return -1;
  // The dialog procedure took the window over while it was created.
  MSG message = {};
  while (!closing_) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;  // WM_QUIT: a worker ended the dialog
    if (PreTranslateMessage(&message)) continue;
    if (window_ && ::IsDialogMessageW(window_.Get(), &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  window_.Reset();
  return closeCode_;
}

void CDialogWindow::Close(INT_PTR code) {
  if (closing_) return;
  closing_ = true;
  closeCode_ = code;
  // A dialog that closes while it initialises must not show itself.
  if (window_) ::ShowWindow(window_.Get(), SW_HIDE);
  // Wakes the loop when the close comes from a message handled outside it
  // (a message box's own loop, for one).
  if (window_) ::PostMessageW(window_.Get(), WM_NULL, 0, 0);
}

bool CDialogWindow::IsOwnWindow(HWND window) const {
  return window_ && window && (window == window_.Get() || ::IsChild(window_.Get(), window));
}

INT_PTR CALLBACK CDialogWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  CDialogWindow* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CDialogWindow*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_.Reset(window);
  } else {
    self = reinterpret_cast<CDialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  }
  if (!self) return FALSE;
  if (message == WM_NCDESTROY) {
    // The window is gone; the owner must not destroy it again.
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    (void)self->window_.Release();
    return FALSE;
  }
  return self->Dispatch(message, wParam, lParam);
}

INT_PTR CDialogWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      // The dialog manager turns the close box into IDCANCEL.
      if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        OnCloseRequest();
        return TRUE;
      }
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return TRUE;
    default:
      break;
  }
  INT_PTR result = 0;
  if (!OnMessage(message, wParam, lParam, &result)) return FALSE;
  // These few answer through the dialog procedure's own result; the rest
  // through DWLP_MSGRESULT.
  switch (message) {
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return result;
    default:
      ::SetWindowLongPtrW(window_.Get(), DWLP_MSGRESULT, result);
      return TRUE;
  }
}
