/*
 * Drives the setup dialog from opening the package to the end of the run. OnInitDialog opens the
 * package and extracts the logo. It checks for a second instance and for an installed version. A
 * silent install then starts the worker at once; otherwise the dialog fills in its localized texts
 * and waits for a button. The worker thread runs the engine's action lists, hearing back through
 * OnActionProgress, and then turns the buttons into Finish or, on cancel, posts WM_QUIT.
 * setupState_ goes 0 (idle), 1 (running), 2 (over); it and cancelRequested_, end_ and
 * restartNeeded_ are shared between the window thread and the worker.
 */
#include "app/win/setup_dlg.h"

#include <commctrl.h>

#include "actions/win/file_operations.h"
#include "app/win/setup_resources.h"
#include "base/dual_string.h"
#include "engine/property_bag.h"
#include "engine/run_loop.h"
#include "engine/setup_log.h"
#include "engine/win/setup_engine.h"

const wchar_t kLogoRelativePath[] =
    L"\\PackageFiles\\ProgramFiles(x86)\\TQV Zari Manager BANK(Tindrel)\\Res\\Logo_Long.png";

namespace {

constexpr UINT kQuestionStyle = MB_TOPMOST | MB_ICONINFORMATION | MB_YESNO;
constexpr UINT kErrorStyle = MB_TOPMOST | MB_ICONERROR;
// Where a silent installation keeps its window: left of and above any
// monitor arrangement Windows allows.
constexpr int kOffScreen = -32000;

// Loads the one icon resource at the size the two system metrics give, so the same resource serves
// as both the big and the small window icon.
HICON LoadAppIcon(HINSTANCE instance, int metricX, int metricY) {
  return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_SETUP_ICON), IMAGE_ICON,
                                         ::GetSystemMetrics(metricX),
                                         ::GetSystemMetrics(metricY), 0));
}

}  // namespace

// RestartDeferralsSince fills `deferrals` with the entries past `*seen` and answers where the next
// call resumes, so repeated calls log each entry once. An empty target means a deletion; otherwise
// it is a move.
void LogNewDeferrals(CSetupLog* log, size_t* seen) {
  std::vector<RestartDeferral> deferrals;
  *seen = RestartDeferralsSince(*seen, &deferrals);
  for (const RestartDeferral& deferral : deferrals) {
    if (deferral.target.empty()) {
      log->Write("Left to the next restart: delete %s", Utf8(deferral.path.c_str()).c_str());
    } else {
      log->Write("Left to the next restart: move %s to %s", Utf8(deferral.path.c_str()).c_str(),
                 Utf8(deferral.target.c_str()).c_str());
    }
  }
}

// The icons are loaded once here and owned by their ScopedIcon members; OnInitDialog hands them to
// the window.
CSetupDlg::CSetupDlg(HINSTANCE instance, CSetupEngine* engine)
    : CDialogWindow(instance, IDD_SETUP_DIALOG),
      engine_(engine),
      bigIcon_(LoadAppIcon(instance, SM_CXICON, SM_CYICON)),
      smallIcon_(LoadAppIcon(instance, SM_CXSMICON, SM_CYSMICON)) {}

// The worker runs on `this`, so the dialog must outlive it.
CSetupDlg::~CSetupDlg() { WaitForWorker(); }

void CSetupDlg::WaitForWorker() {
  if (worker_) ::WaitForSingleObject(worker_.Get(), INFINITE);
}

bool CSetupDlg::InstallMode() const { return engine_->RunMode() == ModeInstall; }

// The text is emptied first, so a key the script lacks leaves "" behind; the engine answers 1 for
// a key it has.
bool CSetupDlg::LookUp(const char* key, CDualString* text) const {
  *text = CDualString();
  return engine_->GetLocalizedString(CDualString(key, kCodePageUtf8), text) == 1;
}

// An id of 0 sets the dialog's own title. A missing key still sets the text, to "".
void CSetupDlg::SetText(int id, const char* key, bool* found) {
  CDualString text;
  const bool present = LookUp(key, &text);
  if (found) *found = present;
  ::SetWindowTextW(id ? Item(id) : Window(), text.Wide());
}

void CSetupDlg::Show(int id, bool shown) { ::ShowWindow(Item(id), shown ? SW_SHOW : SW_HIDE); }

BOOL CSetupDlg::OnInitDialog() {
  // The count before any action is kept so NoteDeferrals can tell whether this run added to it.
  // Logging starts past the entries that already exist, so earlier ones are not written as this
  // run's.
  deferralsBefore_ = RestartDeferralCount();
  deferralsLogged_ = RestartDeferralsSince(0, nullptr);
  cancelRequested_ = 0;
  setupState_ = 0;
  ::SendMessageW(Window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
  ::SendMessageW(Window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));

  // Without the package nothing can be shown, so the dialog ends as Failed before it appears.
  if (engine_->OpenPackage(170, L"\\PackageFiles\\SetupScript.xml") != 1) {
    EndWith(SetupEnd::Failed);
    Close(IDCANCEL);
    return FALSE;
  }
  // Painting reads the logo as a file; written here, before the worker
  // that may write the other files exists.
  (void)engine_->ExtractPackedPath(kLogoRelativePath);
  // An answer of 0 means another setup of the product is running. The error box appears only when
  // both texts exist; the end is AnotherInstance either way.
  if (engine_->CheckSingleInstance(nullptr) == 0) {
    CDualString caption, text;
    engine_->Log().Write("Another instance of this product's setup is running");
    if (LookUp("IDS_MAIN_UI_INSTALL_TITLE", &caption) && LookUp("IDS_INSTANCE_EXISTED", &text)) {
      ::MessageBoxW(Window(), text.Wide(), caption.Wide(), kErrorStyle);
    }
    EndWith(SetupEnd::AnotherInstance);
    Close(IDCANCEL);
    return FALSE;
  }
  if (InstallMode() && engine_->IsSilent()) {
    // Empty, and off every screen as well: a window system then never maps
    // it at all. Under Wine without a window manager, taking down a window
    // that was mapped waits two seconds for a withdrawal nobody confirms.
    ::SetWindowPos(Window(), nullptr, kOffScreen, kOffScreen, 0, 0,
                   SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    const LONG_PTR style = ::GetWindowLongPtrW(Window(), GWL_EXSTYLE);
    ::SetWindowLongPtrW(Window(), GWL_EXSTYLE, (style & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
    // Running is set before the worker exists, so a close request is already turned into a cancel
    // and Install clicks are ignored.
    setupState_ = 1;
    if (!StartWorker()) {
      EndWith(SetupEnd::Failed);
      Close(IDCANCEL);
    }
    // Also answered when StartWorker failed, since Close has then been called already.
    return TRUE;
  }
  if (InstallMode()) {
    // If the compare leaves `check` untouched, setup goes on as if nothing were installed.
    VersionCheck check = NotInstalled;
    (void)engine_->CompareInstalledVersion(&check);
    if (check == SameVersion || check == InstalledNewer) {
      CDualString caption, text;
      const bool asked =
          LookUp("IDS_MAIN_UI_INSTALL_TITLE", &caption) &&
          LookUp(check == SameVersion ? "IDS_INSTAL_EQUAL_WARNING" : "IDS_INSTAL_HIGHER_WARNING",
                 &text);
      // Missing texts count as a no: with no question to ask, setup does not install over the
      // existing version.
      if (!asked || ::MessageBoxW(Window(), text.Wide(), caption.Wide(), kQuestionStyle) != IDYES) {
        engine_->Log().Write("%s is installed: not installing over it",
                             check == SameVersion ? "The same version" : "A newer version");
        EndWith(SetupEnd::Declined);
        Close(IDCANCEL);
        return FALSE;
      }
    }
  }
  const bool install = InstallMode();
  SetText(0, install ? "IDS_MAIN_UI_INSTALL_TITLE" : "IDS_MAIN_UI_UNINSTALL_TITLE");
  SetText(IDC_MESSAGE_TEXT, install ? "IDS_WELCOME_INSTALL" : "IDS_WELCOME_UNINSTALL");
  SetText(IDC_INSTALL_BUTTON, "IDS_BTN_INSTALL");
  SetText(IDC_CANCEL_BUTTON, "IDS_BTN_CANCEL");
  SetText(IDC_UNINSTALL_BUTTON, "IDS_BTN_UNINSTALL");
  bool finishFound = false;
  SetText(IDC_FINISH_BUTTON, "IDS_BTN_FININSH", &finishFound);
  Show(IDC_INSTALL_BUTTON, install);
  Show(IDC_UNINSTALL_BUTTON, !install);
  Show(IDC_CANCEL_BUTTON, true);
  Show(IDC_FINISH_BUTTON, false);
  ::SendMessageW(Item(IDC_PROGRESS_BAR), PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  if (!finishFound) {
    // Without a text for Finish the dialog could not end the run it starts.
    engine_->Log().Write("The setup script has no IDS_BTN_FININSH: setup ends");
    EndWith(SetupEnd::Failed);
    Close(IDCANCEL);
    return FALSE;
  }
  return TRUE;
}

// Enter clicks the control that has the focus, as long as a user could
// click it: focus can stay on a button that was just disabled or hidden,
// and clicking it again would start a second run.
bool CSetupDlg::PreTranslateMessage(MSG* message) {
  // Only key presses aimed at this dialog's own windows are looked at. Escape is swallowed, so it
  // never acts on the dialog.
  if (message->message != WM_KEYDOWN || !IsOwnWindow(message->hwnd)) return false;
  if (message->wParam == VK_ESCAPE) return true;
  if (message->wParam != VK_RETURN) return false;
  HWND focus = ::GetFocus();
  if (focus && focus != Window() && IsOwnWindow(focus) && ::IsWindowEnabled(focus) &&
      ::IsWindowVisible(focus)) {
    ::SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(focus), BN_CLICKED),
                   reinterpret_cast<LPARAM>(focus));
  }
  // Enter is consumed even when nothing was clicked, so the dialog's default-button handling never
  // sees it.
  return true;
}

void CSetupDlg::OnCommand(WORD id, WORD code, HWND /*control*/) {
  if (code != BN_CLICKED) return;
  // Install and Uninstall share one handler, which reads the run mode itself.
  static const CommandEntry<CSetupDlg> kCommands[] = {
      {IDC_INSTALL_BUTTON, &CSetupDlg::OnInstallButton},
      {IDC_UNINSTALL_BUTTON, &CSetupDlg::OnInstallButton},
      {IDC_CANCEL_BUTTON, &CSetupDlg::OnCancelButton},
      {IDC_FINISH_BUTTON, &CSetupDlg::OnFinishButton},
  };
  (void)DispatchCommand(this, kCommands, id);
}

// Closing the window under a running worker would end the program in the
// middle of an action; it asks the run to stop instead, as Cancel does.
void CSetupDlg::OnCloseRequest() {
  // While running, a close is never carried out. With no worker yet it is simply ignored.
  if (setupState_ == 1) {
    if (worker_) {
      engine_->RequestCancel();
      cancelRequested_ = 1;
    }
    return;
  }
  Close(IDCANCEL);
}

bool CSetupDlg::OnMessage(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/, INT_PTR* result) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return true;
    // The big icon is what the system shows when a minimized window is dragged.
    case WM_QUERYDRAGICON:
      *result = reinterpret_cast<INT_PTR>(bigIcon_.Get());
      return true;
    default:
      return false;
  }
}

void CSetupDlg::OnInstallButton() {
  // A click that arrives while a run is going or over starts nothing.
  if (setupState_ != 0) return;
  // Only the button that was clicked is disabled; Cancel is enabled for the run.
  setupState_ = 1;
  const bool install = InstallMode();
  ::EnableWindow(Item(install ? IDC_INSTALL_BUTTON : IDC_UNINSTALL_BUTTON), FALSE);
  ::EnableWindow(Item(IDC_CANCEL_BUTTON), TRUE);
  SetText(IDC_MESSAGE_TEXT, WorkingTipKey(engine_->RunMode()));
  if (!StartWorker()) {
    EndWith(SetupEnd::Failed);
    Close(IDCANCEL);
  }
}

void CSetupDlg::OnCancelButton() {
  // The flag makes OnActionProgress answer ProgressStop at the next callback. Before a run has
  // started, Cancel ends the dialog as Declined.
  engine_->RequestCancel();
  cancelRequested_ = 1;
  if (setupState_ == 0) {
    EndWith(SetupEnd::Declined);
    Close(IDCANCEL);
  }
}

void CSetupDlg::OnFinishButton() {
  // State 1 during the finish actions makes a close request do nothing. NoteDeferrals runs before
  // FinishSetup, so the setup's own clean-up does not count toward a restart.
  setupState_ = 1;
  (void)engine_->RunFinishActions();
  NoteDeferrals();
  (void)engine_->FinishSetup();
  setupState_ = 2;
  Close(IDCANCEL);
}

void CSetupDlg::OnPaint() {
  if (::IsIconic(Window())) {
    ScopedPaint paint(Window());
    ::SendMessageW(Window(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.Get()), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client = {};
    ::GetClientRect(Window(), &client);
    // The +1 rounds the centring toward the right and bottom: a client area 33 wide with a 32-wide
    // icon gives (33 - 32 + 1) / 2 = 1.
    const int left = (client.right - client.left - iconWidth + 1) / 2;
    const int top = (client.bottom - client.top - iconHeight + 1) / 2;
    ::DrawIcon(paint.Get(), left, top, bigIcon_.Get());
    return;
  }
  {
    // The dialog's own painting first; the logo goes over it.
    ScopedPaint paint(Window());
  }
  if (!logoPainter_) return;
  RECT frame = {};
  ::GetWindowRect(Item(IDC_LOGO_FRAME), &frame);
  ::MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&frame), 2);
  CDualString path;
  (void)engine_->GetExtractionRoot(&path);
  // The same file OnInitDialog extracted, below the extraction root.
  path.Append(kLogoRelativePath);
  ScopedWindowDC dc(Window());
  if (dc) (void)logoPainter_(dc.Get(), frame, path.Wide());
}

bool CSetupDlg::StartWorker() {
  // worker_ owns the thread handle; it is empty, and false is answered, when CreateThread fails.
  worker_.Reset(::CreateThread(nullptr, 0, &CSetupDlg::SetupWorkerThread, this, 0, nullptr));
  return static_cast<bool>(worker_);
}

DWORD WINAPI CSetupDlg::SetupWorkerThread(void* dialog) {
  return static_cast<CSetupDlg*>(dialog)->RunWorker();
}

DWORD CSetupDlg::RunWorker() {
  // The static callback finds the dialog only through this bag, under kDialogKey.
  CPropertyBag userData(2048);
  CSetupDlg* self = this;
  (void)userData.SetValue(kDialogKey, &self, sizeof self);
  const bool succeeded = engine_->RunActions(&CSetupDlg::OnActionProgress, &userData) == 1;
  DWORD exitCode = succeeded ? 1 : 0;
  NoteDeferrals();
  // A cancel overrides the result: even a run whose actions all succeeded ends as Declined, with
  // WM_QUIT ending the message loop and an exit code of -1.
  if (cancelRequested_ == 1) {
    engine_->Log().Write("Cancelled by the user");
    EndWith(SetupEnd::Declined);
    ::PostMessageW(Window(), WM_QUIT, 0, 0);
    exitCode = static_cast<DWORD>(-1);
  } else {
    const bool install = InstallMode();
    Show(install ? IDC_INSTALL_BUTTON : IDC_UNINSTALL_BUTTON, false);
    Show(IDC_CANCEL_BUTTON, false);
    Show(IDC_FINISH_BUTTON, true);
    SetText(IDC_MESSAGE_TEXT, ResultTextKey(engine_->RunMode(), succeeded));
    EndWith(succeeded ? SetupEnd::Succeeded : SetupEnd::Failed);
    // A silent run does at once what the Finish button would, without waiting for a click.
    if (engine_->IsSilent()) {
      (void)engine_->RunFinishActions();
      NoteDeferrals();
      (void)engine_->FinishSetup();
      ::PostMessageW(Window(), WM_QUIT, 0, 0);
    }
  }
  // Set last, after the buttons and texts are in their final state.
  setupState_ = 2;
  return exitCode;
}

void CSetupDlg::NoteDeferrals() {
  LogNewDeferrals(&engine_->Log(), &deferralsLogged_);
  // Once the count differs from the one at the start, restartNeeded_ stays set.
  if (RestartDeferralCount() != deferralsBefore_) restartNeeded_ = 1;
}

// Reads the dialog's address back from the bag. It stops the run once a cancel was requested, and
// otherwise hands the progress to HandleProgress.
int32_t CSetupDlg::OnActionProgress(CActionProgress* progress, CPropertyBag* userData) {
  CSetupDlg* dialog = nullptr;
  uint32_t length = 0;
  if (userData) (void)userData->GetValue(kDialogKey, &dialog, sizeof dialog, &length);
  if (dialog && dialog->cancelRequested_ == 1) return ProgressStop;
  if (!dialog) {
    ::MessageBoxW(nullptr, L"Ptr is NULL", progress->name.Wide(), MB_ICONERROR);
    return ProgressGoOn;
  }
  return HandleProgress(*progress, dialog);
}

void CSetupDlg::ShowBar() { Show(IDC_PROGRESS_BAR, true); }

void CSetupDlg::SetBarPosition(uint32_t percent) {
  ::SendMessageW(Item(IDC_PROGRESS_BAR), PBM_SETPOS, percent, 0);
}

void CSetupDlg::RunLateStep() {
  // The step's answer is not looked at.
  if (lateStep_) (void)lateStep_();
}
