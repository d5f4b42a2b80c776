// The setup program as a user meets it: setup executables made from the
// stub and the packages under tests/app/packages, started, looked at and
// driven from here. The helper program holds the action list at the
// action where a test wants to look, until the test lets it go.
#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <set>
#include <string>

#include "actions/win/file_operations.h"
#include "app/win/setup_dlg.h"
#include "base/dual_string.h"
#include "base/language.h"
#include "engine/property_bag.h"
#include "engine/run_loop.h"
#include "screenshot.h"
#include "setup_runs.h"
#include "ui_driver.h"
#include "ui_test_names.h"

namespace {

using namespace ui_test;

constexpr int kLogoFrame = 1000, kMessage = 1001, kInstall = 1002, kCancel = 1003, kUninstall = 1004,
              kFinish = 1005, kBar = 1008;

// The texts of tests/app/packages/*/SetupScript.xml, by language.
struct Texts {
  const wchar_t* title;
  const wchar_t* uninstallTitle;
  const wchar_t* welcome;
  const wchar_t* uninstallWelcome;
  const wchar_t* install;
  const wchar_t* uninstall;
  const wchar_t* cancel;
  const wchar_t* finish;
  const wchar_t* tip;
  const wchar_t* installed;
  const wchar_t* installFailed;
  const wchar_t* removed;
  const wchar_t* removeFailed;
  const wchar_t* instance;
  const wchar_t* equal;
  const wchar_t* browser;
  const wchar_t* damaged;
  const wchar_t* errorCaption;
};

const Texts kTexts[] = {
    {L"五步测试 安装", L"五步测试 卸载", L"欢迎安装五步测试。请点击“安装”继续。",
     L"将从计算机中删除五步测试。", L"安装", L"卸载", L"取消",
     L"完成", L"正在安装，请稍候……", L"安装完成。", L"安装失败。", L"卸载完成。", L"卸载失败。",
     L"安装程序已在运行。", L"已安装相同版本，是否重新安装？",
     L"检测程序发现有火狐或谷歌浏览器在运行，请关闭浏览器，重新运行安装",
     L"安装程序文件已损坏，请重新下载。", L"错误"},
    {L"Five Steps Setup", L"Five Steps Removal", L"Welcome to Five Steps. Press Install to go on.",
     L"Five Steps will be removed from this computer.", L"Install", L"Uninstall", L"Cancel", L"Finish", L"Installing, please wait...", L"Installation complete.",
     L"Installation failed.", L"Removal complete.", L"Removal failed.",
     L"Setup is already running.", L"This version is installed already. Install it again?",
     L"The detecion program found that FireFox or Google browse was running,please close the "
     L"browser and reinstall",
     L"The setup file is damaged. Please download it again.", L"ERROR"},
    {L"五步測試 安裝", L"五步測試 卸載", L"歡迎安裝五步測試。請點擊「安裝」繼續。",
     L"將從電腦中刪除五步測試。", L"安裝", L"卸載", L"取消",
     L"完成", L"正在安裝，請稍候……", L"安裝完成。", L"安裝失敗。", L"卸載完成。", L"卸載失敗。",
     L"安裝程式已在執行。", L"已安裝相同版本，是否重新安裝？",
     L"檢測程序發現有火狐或谷歌瀏覽器在運行，請關閉瀏覽器，重新運行安裝",
     L"安裝程式檔案已損毀，請重新下載。", L"錯誤"},
};

constexpr wchar_t kFiveUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    L"{7A3C2D10-5F00-4A11-9C20-SETUPUIFIVE}";

constexpr wchar_t kBareUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    L"{7A3C2D10-5F00-4A11-9C20-SETUPUIBARE}";

std::wstring Environment(const wchar_t* name) {
  wchar_t value[256] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, 256);
  return length && length < 256 ? value : L"";
}

// The language the bench asked Wine for, checked against what Windows
// reports: a locale the host lacks silently gives English.
const Texts& SystemTexts() {
  const std::wstring asked = Environment(L"SETUP_TEST_LANG");
  const LANGID id = ::GetSystemDefaultLangID();
  const struct {
    const wchar_t* locale;
    LANGID id;
  } kLocales[] = {{L"zh_CN", 0x0804}, {L"zh_TW", 0x0404}, {L"en_US", 0x0409}, {L"de_DE", 0x0407}};
  for (const auto& locale : kLocales) {
    if (asked.rfind(locale.locale, 0) == 0) {
      EXPECT_EQ(locale.id, id) << "is the host's locale generated? LANG asked for " << locale.locale;
    }
  }
  const LanguageCode code = LanguageCodeFromLangId(id);
  return kTexts[code <= LangZhTw ? code : LangEnUs];
}

// Setup's own messages exist in its three languages only.
bool SetupSpeaksTheSystemLanguage() {
  return LanguageCodeFromLangId(::GetSystemDefaultLangID()) <= LangZhTw;
}

void RemoveTree(const std::wstring& directory) {
  (void)DeleteDirectoryTree(directory.c_str());
}

// Waits until `file` is gone (an uninstaller's own file, which a hidden
// command interpreter deletes after the program's end): its directory's
// change notifications wake each look.
bool WaitUntilGone(const std::wstring& file, DWORD patience = 30000) {
  const std::wstring directory = file.substr(0, file.rfind(L'\\'));
  const HANDLE change =
      ::FindFirstChangeNotificationW(directory.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  if (change == INVALID_HANDLE_VALUE) return !Exists(file);
  const DWORD start = ::GetTickCount();
  bool gone = !Exists(file);
  while (!gone) {
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= patience || ::WaitForSingleObject(change, patience - spent) != WAIT_OBJECT_0) break;
    gone = !Exists(file);
    (void)::FindNextChangeNotification(change);
  }
  (void)::FindCloseChangeNotification(change);
  return gone;
}

int CountFiles(const std::wstring& directory) {
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return count;
}

const bool kOwnTemporaryDirectory = UseOwnTemporaryDirectory(L"setup_ui_");

// A picture of the dialog in the build tree, named by language and DPI:
// screenshots/dialog-en_us-96dpi-welcome.png.
void SavePicture(HWND dialog, const wchar_t* moment) {
  const std::wstring directory = OwnDirectory() + L"\\screenshots";
  ::CreateDirectoryW(directory.c_str(), nullptr);
  ScopedWindowDC screen(nullptr);
  const int dpi = ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
  const LanguageCode code = LanguageCodeFromLangId(::GetSystemDefaultLangID());
  const char* language = LanguageCodeText(code);
  const std::wstring path = directory + L"\\dialog-" + std::wstring(language, language + 5) +
                            L"-" + std::to_wstring(dpi) + L"dpi-" + moment + L".png";
  EXPECT_TRUE(SaveWindowPicture(dialog, path)) << "no picture of the dialog";
}

class SetupUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    texts_ = &SystemTexts();
    testDir_ = ProgramFiles() + L"\\SetupUiTest";
    RemoveTree(testDir_);
    ASSERT_TRUE(::CreateDirectoryW(testDir_.c_str(), nullptr));
    ASSERT_TRUE(::CopyFileW((OwnDirectory() + L"\\ui_helper.exe").c_str(),
                            (testDir_ + L"\\ui_helper.exe").c_str(), FALSE));
    reached_.Reset(::CreateEventW(nullptr, FALSE, FALSE, kReachedEvent));
    go_.Reset(::CreateEventW(nullptr, TRUE, FALSE, kGoEvent));
    ASSERT_TRUE(reached_ && go_);
    before_ = ExtractionDirectories();
  }
  void TearDown() override {
    ::SetEvent(go_.Get());
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kFiveUninstallKey, KEY_WOW64_32KEY, 0);
    RemoveTree(testDir_);
  }

  std::wstring Product(const wchar_t* name) const { return testDir_ + L"\\" + name; }
  std::wstring SetupProgram(const wchar_t* package) const {
    return OwnDirectory() + L"\\setup_ui_" + package + L".exe";
  }
  // A copy of a setup program outside the build tree, for runs that delete
  // their own file.
  std::wstring SetupCopy(const wchar_t* package, const wchar_t* name) const {
    const std::wstring copy = testDir_ + L"\\" + name;
    EXPECT_TRUE(::CopyFileW(SetupProgram(package).c_str(), copy.c_str(), FALSE));
    return copy;
  }

  HWND StartAndWaitForDialog(CDrivenProcess* setup, const std::wstring& program,
                             const std::wstring& arguments = L"") {
    EXPECT_TRUE(setup->Start(program, arguments));
    EXPECT_TRUE(setup->WaitFor([&] { return setup->Dialog() != nullptr; }));
    return setup->Dialog();
  }
  bool WaitReached() { return ::WaitForSingleObject(reached_.Get(), kPatience) == WAIT_OBJECT_0; }
  void LetGo() { ::SetEvent(go_.Get()); }
  static DWORD ExitCode(CDrivenProcess* setup) {
    DWORD code = 0xBAD;
    EXPECT_TRUE(setup->WaitForExit(&code));
    return code;
  }
  // The installed product's record, as its uninstall entry: five's unless
  // another product's key is named.
  void WriteInstalledVersion(const wchar_t* version, const wchar_t* key = kFiveUninstallKey) {
    ASSERT_TRUE(WriteDisplayVersion(key, version));
  }

  const Texts* texts_ = nullptr;
  std::wstring testDir_;
  ScopedHandle reached_, go_;
  std::set<std::wstring> before_;
};

TEST_F(SetupUiTest, AnInteractiveInstallationRunsFromWelcomeToFinish) {
  CDrivenProcess setup;
  HWND dialog = StartAndWaitForDialog(&setup, SetupProgram(L"five"));
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(setup.WaitFor([&] { return Text(dialog) == texts_->title; })) << Text(dialog);
  EXPECT_EQ(texts_->welcome, ItemText(dialog, kMessage));
  EXPECT_EQ(texts_->install, ItemText(dialog, kInstall));
  EXPECT_EQ(texts_->cancel, ItemText(dialog, kCancel));
  EXPECT_EQ(texts_->finish, ItemText(dialog, kFinish));
  EXPECT_TRUE(IsShown(dialog, kInstall) && IsEnabled(dialog, kInstall));
  EXPECT_TRUE(IsShown(dialog, kCancel));
  EXPECT_FALSE(IsShown(dialog, kUninstall));
  EXPECT_FALSE(IsShown(dialog, kFinish));
  EXPECT_FALSE(IsShown(dialog, kBar));
  // The package's logo over the top of the dialog, smoothly resized (and
  // painted after the texts are set).
  EXPECT_TRUE(setup.WaitFor([&] { return DistinctColours(dialog, kLogoFrame) > 16; }));
  SavePicture(dialog, L"welcome");

  Click(dialog, kInstall);
  ASSERT_TRUE(WaitReached());
  SavePicture(dialog, L"working");
  // The third of five actions runs: two are finished.
  EXPECT_FALSE(IsEnabled(dialog, kInstall));
  EXPECT_TRUE(IsShown(dialog, kCancel) && IsEnabled(dialog, kCancel));
  EXPECT_EQ(texts_->tip, ItemText(dialog, kMessage));
  EXPECT_TRUE(IsShown(dialog, kBar));
  EXPECT_EQ(40, BarPosition(dialog));
  EXPECT_TRUE(Exists(Product(L"Five\\two.txt")));
  EXPECT_FALSE(Exists(Product(L"Five\\four.txt")));
  LetGo();

  ASSERT_TRUE(setup.WaitFor([&] { return IsShown(dialog, kFinish); }));
  EXPECT_TRUE(setup.WaitFor([&] { return ItemText(dialog, kMessage) == texts_->installed; }))
      << ItemText(dialog, kMessage);
  EXPECT_EQ(100, BarPosition(dialog));
  EXPECT_FALSE(IsShown(dialog, kInstall));
  EXPECT_FALSE(IsShown(dialog, kCancel));
  EXPECT_TRUE(Exists(Product(L"Five\\five.txt")));
  EXPECT_FALSE(Exists(Product(L"Five\\finished.txt")));
  EXPECT_NE(before_, ExtractionDirectories());
  SavePicture(dialog, L"finished");

  Click(dialog, kFinish);
  EXPECT_EQ(0u, ExitCode(&setup));
  EXPECT_TRUE(Exists(Product(L"Five\\finished.txt")));
  EXPECT_EQ(before_, ExtractionDirectories());
}

// The dialog as the template lays it out (res/setup.rc), in dialog units, at
// whatever resolution the screen has: the template's font sets the units.
constexpr wchar_t kDialogFont[] = L"Tahoma";
constexpr int kDialogFontPoints = 8, kDialogWidthUnits = 320, kLogoHeightUnits = 70;

// The dialog's base units as the dialog manager derives them from its font
// at the screen's resolution: average character width and height.
SIZE DialogBaseUnits(HDC dc, int dpi) {
  LOGFONTW font = {};
  font.lfHeight = -MulDiv(kDialogFontPoints, dpi, 72);
  wcscpy_s(font.lfFaceName, kDialogFont);
  ScopedFont created(::CreateFontIndirectW(&font));
  ScopedSelectObject select(dc, created.Get());
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(dc, &metrics);
  static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE alphabet = {};
  ::GetTextExtentPoint32W(dc, kAlphabet, 52, &alphabet);
  return {(alphabet.cx / 26 + 1) / 2, metrics.tmHeight};
}

// The window rectangle of a control in the dialog's client coordinates.
RECT ClientRectOf(HWND dialog, HWND control) {
  RECT rect = {};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// What the screen's resolution does to the dialog (the bench runs this at 96
// and, in a copy of a prefix, at 144 pixels per inch): the dialog grows with
// its font, every control stays inside it, the logo spans its width in the
// template's proportions, and the texts fit their controls.
TEST_F(SetupUiTest, TheDialogScalesWithTheScreenResolution) {
  ScopedWindowDC screen(nullptr);
  const int dpi = ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
  const std::wstring asked = Environment(L"SETUP_TEST_DPI");
  if (!asked.empty()) {
    ASSERT_EQ(std::stoi(asked), dpi) << "is LogPixels set in this prefix?";
  }
  CDrivenProcess setup;
  HWND dialog = StartAndWaitForDialog(&setup, SetupProgram(L"five"));
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(setup.WaitFor([&] { return Text(dialog) == texts_->title; })) << Text(dialog);

  RECT client = {};
  ASSERT_TRUE(::GetClientRect(dialog, &client));
  const SIZE units = DialogBaseUnits(screen.Get(), dpi);
  EXPECT_NEAR(MulDiv(kDialogWidthUnits, units.cx, 4), client.right, 1) << "at " << dpi << " DPI";

  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    SCOPED_TRACE(testing::Message() << "control " << ::GetDlgCtrlID(child));
    const RECT rect = ClientRectOf(dialog, child);
    EXPECT_LE(client.left, rect.left);
    EXPECT_LE(client.top, rect.top);
    EXPECT_GE(client.right, rect.right);
    EXPECT_GE(client.bottom, rect.bottom);
  }

  const RECT logo = ClientRectOf(dialog, ::GetDlgItem(dialog, kLogoFrame));
  EXPECT_EQ(0, logo.left);
  EXPECT_EQ(0, logo.top);
  EXPECT_EQ(client.right, logo.right);
  EXPECT_NEAR(MulDiv(kLogoHeightUnits, units.cy, 8), logo.bottom, 1);
  // Painted after the texts are set: the logo, smoothly resized, shows many
  // colours where the dialog's background shows one.
  EXPECT_TRUE(setup.WaitFor([&] { return DistinctColours(dialog, kLogoFrame) > 16; }));

  // Measured with the template's font in this process: the same face at the
  // same resolution, with the same fallback for Chinese characters.
  LOGFONTW font = {};
  font.lfHeight = -MulDiv(kDialogFontPoints, dpi, 72);
  wcscpy_s(font.lfFaceName, kDialogFont);
  ScopedFont created(::CreateFontIndirectW(&font));
  ScopedSelectObject select(screen.Get(), created.Get());
  const struct {
    int id;
    UINT format;
  } kFitting[] = {{kMessage, DT_WORDBREAK}, {kInstall, DT_SINGLELINE}, {kCancel, DT_SINGLELINE}};
  for (const auto& text : kFitting) {
    SCOPED_TRACE(testing::Message() << "control " << text.id);
    const RECT control = ClientRectOf(dialog, ::GetDlgItem(dialog, text.id));
    RECT needed = {0, 0, control.right - control.left, 0};
    const std::wstring shown = ItemText(dialog, text.id);
    ::DrawTextW(screen.Get(), shown.c_str(), -1, &needed, DT_CALCRECT | DT_NOPREFIX | text.format);
    EXPECT_LE(needed.right, control.right - control.left) << "too wide";
    EXPECT_LE(needed.bottom, control.bottom - control.top) << "too tall";
  }
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(1602u, ExitCode(&setup));
}

// Cancel, or the close box while working, during the third of five
// actions: the third completes, nothing after it runs, no result is shown.
TEST_F(SetupUiTest, StoppingDuringTheThirdOfFiveActionsEndsAfterIt) {
  struct Case {
    const char* how;
    bool closeBox;
  } cases[] = {{"Cancel", false}, {"close box", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    RemoveTree(Product(L"starts"));
    ::ResetEvent(go_.Get());
    CDrivenProcess setup;
    HWND dialog = StartAndWaitForDialog(&setup, SetupProgram(L"five"));
    ASSERT_NE(nullptr, dialog);
    Click(dialog, kInstall);
    ASSERT_TRUE(WaitReached());
    if (c.closeBox) {
      ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      Click(dialog, kCancel);
    }
    // Handled before the helper lets the list go on: the dialog's thread
    // answers this message only after the one posted before it.
    EXPECT_EQ(texts_->tip, ItemText(dialog, kMessage));
    EXPECT_TRUE(::IsWindowVisible(dialog));
    LetGo();
    EXPECT_EQ(1602u, ExitCode(&setup));
    EXPECT_TRUE(Exists(Product(L"Five\\two.txt")));
    EXPECT_FALSE(Exists(Product(L"Five\\four.txt")));
    EXPECT_FALSE(Exists(Product(L"Five\\finished.txt")));
    EXPECT_EQ(1, CountFiles(Product(L"starts")));  // the third action completed
    EXPECT_EQ(before_, ExtractionDirectories());
    RemoveTree(Product(L"Five"));
  }
}

// The close box, or Enter on the focused Cancel button, before any work:
// the dialog ends, nothing is installed, the extraction directory is gone.
TEST_F(SetupUiTest, EndingBeforeAnyWorkLeavesNothingDone) {
  struct Case {
    const char* how;
    bool closeBox;
  } cases[] = {{"close box", true}, {"Enter on Cancel", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CDrivenProcess setup;
    HWND dialog = StartAndWaitForDialog(&setup, SetupProgram(L"five"));
    ASSERT_NE(nullptr, dialog);
    if (c.closeBox) {
      ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      Focus(dialog, kCancel);
      PressKey(dialog, VK_RETURN);
    }
    EXPECT_EQ(1602u, ExitCode(&setup));
    EXPECT_FALSE(Exists(Product(L"Five")));
    EXPECT_EQ(before_, ExtractionDirectories());
  }
}

TEST_F(SetupUiTest, EnterClicksTheFocusedButtonAndEscapeDoesNothing) {
  CDrivenProcess setup;
  HWND dialog = StartAndWaitForDialog(&setup, SetupProgram(L"five"));
  ASSERT_NE(nullptr, dialog);
  Focus(dialog, kInstall);
  PressKey(dialog, VK_ESCAPE);
  PressKey(dialog, VK_RETURN);
  // Had Escape closed the dialog, the run would never reach the helper.
  ASSERT_TRUE(WaitReached());
  LetGo();
  ASSERT_TRUE(setup.WaitFor([&] { return IsShown(dialog, kFinish); }));
  PressKey(dialog, VK_ESCAPE);
  Focus(dialog, kFinish);
  PressKey(dialog, VK_RETURN);
  EXPECT_EQ(0u, ExitCode(&setup));
  EXPECT_TRUE(Exists(Product(L"Five\\finished.txt")));
}

// Two clicks queued before the first is handled, or Enter pressed twice
// on Install: one run.
TEST_F(SetupUiTest, InstallPressedTwiceStartsOneRun) {
  struct Case {
    const char* how;
    bool keys;
  } cases[] = {{"clicks", false}, {"Enter", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    RemoveTree(Product(L"starts"));
    CDrivenProcess setup;
    HWND dialog = StartAndWaitForDialog(&setup, SetupProgram(L"five"));
    ASSERT_NE(nullptr, dialog);
    if (c.keys) {
      Focus(dialog, kInstall);
      PressKey(dialog, VK_RETURN);
      PressKey(dialog, VK_RETURN);
    } else {
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kInstall, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, kInstall)));
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kInstall, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, kInstall)));
    }
    ASSERT_TRUE(WaitReached());
    LetGo();
    ASSERT_TRUE(setup.WaitFor([&] { return IsShown(dialog, kFinish); }));
    Click(dialog, kFinish);
    EXPECT_EQ(0u, ExitCode(&setup));
    EXPECT_EQ(1, CountFiles(Product(L"starts")));
    ::ResetEvent(go_.Get());
  }
}

TEST_F(SetupUiTest, ASilentInstallationShowsNothingAndEndsByItself) {
  for (const wchar_t* installed : {L"", L"3.1.4.1"}) {
    SCOPED_TRACE(installed);
    if (*installed) WriteInstalledVersion(installed);
    CDrivenProcess setup;
    ASSERT_TRUE(setup.Start(SetupProgram(L"five"), L"/S"));
    ASSERT_TRUE(WaitReached());  // no question held it
    HWND dialog = setup.Dialog();
    ASSERT_NE(nullptr, dialog);
    RECT rect = {};
    ::GetWindowRect(dialog, &rect);
    EXPECT_EQ(0, rect.right - rect.left);
    EXPECT_EQ(0, rect.bottom - rect.top);
    // Nowhere on the screens either, so that it is never mapped: Wine
    // without a window manager would wait 2 s for its withdrawal at the end.
    const RECT screens = {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                          ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                          ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    EXPECT_TRUE(rect.left + 1 <= screens.left || rect.top + 1 <= screens.top)
        << rect.left << "," << rect.top;
    const LONG_PTR style = ::GetWindowLongPtrW(dialog, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(style & WS_EX_APPWINDOW);
    EXPECT_EQ(nullptr, setup.MessageBoxWindow());
    LetGo();
    EXPECT_EQ(0u, ExitCode(&setup));
    EXPECT_TRUE(Exists(Product(L"Five\\five.txt")));
    EXPECT_TRUE(Exists(Product(L"Five\\finished.txt")));
    EXPECT_EQ(before_, ExtractionDirectories());
    ::ResetEvent(go_.Get());
    RemoveTree(Product(L"Five"));
  }
}

TEST_F(SetupUiTest, ASilentUninstallationWaitsForItsButtonAndEndsByItself) {
  const std::wstring copy = SetupCopy(L"five", L"five copy.exe");
  CDrivenProcess setup;
  HWND dialog = StartAndWaitForDialog(&setup, copy, L"/UNINSTALL /S");
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(setup.WaitFor([&] { return Text(dialog) == texts_->uninstallTitle; }));
  EXPECT_TRUE(IsShown(dialog, kUninstall));
  EXPECT_FALSE(IsShown(dialog, kInstall));
  RECT rect = {};
  ::GetWindowRect(dialog, &rect);
  EXPECT_LT(0, rect.right - rect.left);
  Click(dialog, kUninstall);
  ASSERT_TRUE(WaitReached());
  EXPECT_FALSE(IsEnabled(dialog, kUninstall));
  LetGo();
  EXPECT_EQ(0u, ExitCode(&setup));
  EXPECT_EQ(before_, ExtractionDirectories());
  EXPECT_TRUE(WaitUntilGone(copy)) << "the uninstaller's own file stayed";
}

// Repair and upgrade runs, like an uninstallation, show the uninstall
// caption, welcome text and button.
TEST_F(SetupUiTest, TheOtherModesShowTheUninstallTexts) {
  for (const wchar_t* arguments : {L"/REPAIR", L"/UPGRADE", L"/UNINSTALL"}) {
    SCOPED_TRACE(arguments);
    const std::wstring copy = SetupCopy(L"five", L"five copy.exe");
    CDrivenProcess setup;
    HWND dialog = StartAndWaitForDialog(&setup, copy, arguments);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(setup.WaitFor([&] { return Text(dialog) == texts_->uninstallTitle; }))
        << Text(dialog);
    EXPECT_EQ(texts_->uninstallWelcome, ItemText(dialog, kMessage));
    EXPECT_EQ(texts_->uninstall, ItemText(dialog, kUninstall));
    EXPECT_TRUE(IsShown(dialog, kUninstall) && IsEnabled(dialog, kUninstall));
    EXPECT_FALSE(IsShown(dialog, kInstall));
    EXPECT_TRUE(IsShown(dialog, kCancel));
    EXPECT_FALSE(IsShown(dialog, kFinish));
    ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(1602u, ExitCode(&setup));
    EXPECT_FALSE(Exists(Product(L"Five")));
    // An uninstaller deletes its own file even when it did no work.
    if (std::wstring(arguments) == L"/UNINSTALL") {
      EXPECT_TRUE(WaitUntilGone(copy));
    }
  }
}

// Started under an uninstaller's name, setup hands its work to a copy of
// itself in a new directory of the temporary folder; when no directory can
// be made there (the temporary "folder" is a file), the start fails with
// the fixed message, without caption, and nothing else runs.
TEST_F(SetupUiTest, AFailedStartOfTheUninstallersCopyIsReported) {
  const std::wstring launcher = SetupCopy(L"five", L"FiveUninstall.exe");
  const std::wstring temp = Environment(L"TMP");
  const std::wstring notAFolder = Product(L"not a folder");
  ScopedHandle file(::CreateFileW(notAFolder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                  nullptr));
  ASSERT_TRUE(file);
  file.Reset();
  CDrivenProcess setup;
  ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", notAFolder.c_str()) &&
              ::SetEnvironmentVariableW(L"TEMP", notAFolder.c_str()));
  const bool started = setup.Start(launcher, L"");
  ::SetEnvironmentVariableW(L"TMP", temp.c_str());
  ::SetEnvironmentVariableW(L"TEMP", temp.c_str());
  ASSERT_TRUE(started);
  ASSERT_TRUE(setup.WaitFor([&] { return setup.MessageBoxWindow() != nullptr; }));
  HWND box = setup.MessageBoxWindow();
  EXPECT_EQ(L"", Text(box));
  EXPECT_EQ(L"HandleCmdLine Fail", MessageBoxText(box));
  EXPECT_EQ(nullptr, setup.Dialog());
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1603u, ExitCode(&setup));
}

TEST_F(SetupUiTest, AnInstalledSameOrNewerVersionIsAskedAbout) {
  struct Case {
    const wchar_t* installed;
    bool yes;
  } cases[] = {{L"3.1.4.1", false}, {L"3.1.10.0", false}, {L"3.1.4.1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.installed) + (c.yes ? L" yes" : L" no"));
    WriteInstalledVersion(c.installed);
    CDrivenProcess setup;
    ASSERT_TRUE(setup.Start(SetupProgram(L"five"), L""));
    ASSERT_TRUE(setup.WaitFor([&] { return setup.MessageBoxWindow() != nullptr; }));
    HWND box = setup.MessageBoxWindow();
    EXPECT_EQ(texts_->title, Text(box));
    if (wcscmp(c.installed, L"3.1.4.1") == 0) {
      EXPECT_EQ(texts_->equal, MessageBoxText(box));
    } else {
      EXPECT_NE(texts_->equal, MessageBoxText(box));
    }
    ::PostMessageW(box, WM_COMMAND, c.yes ? IDYES : IDNO, 0);
    if (c.yes) {
      ASSERT_TRUE(setup.WaitFor([&] { return setup.Dialog() != nullptr; }));
      ::PostMessageW(setup.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    EXPECT_EQ(1602u, ExitCode(&setup));
    EXPECT_FALSE(Exists(Product(L"Five")));
    EXPECT_EQ(before_, ExtractionDirectories());
  }
}

TEST_F(SetupUiTest, ASecondInstanceShowsTheInstanceMessage) {
  CDrivenProcess first;
  HWND dialog = StartAndWaitForDialog(&first, SetupProgram(L"five"));
  ASSERT_NE(nullptr, dialog);
  for (const wchar_t* arguments : {L"", L"/S"}) {
    SCOPED_TRACE(arguments);
    CDrivenProcess second;
    ASSERT_TRUE(second.Start(SetupProgram(L"five"), arguments));
    ASSERT_TRUE(second.WaitFor([&] { return second.MessageBoxWindow() != nullptr; }));
    HWND box = second.MessageBoxWindow();
    EXPECT_EQ(texts_->title, Text(box));
    EXPECT_EQ(texts_->instance, MessageBoxText(box));
    EXPECT_EQ(nullptr, second.Dialog());
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(1618u, ExitCode(&second));
  }
  EXPECT_TRUE(::IsWindowVisible(dialog));
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(1602u, ExitCode(&first));
}

// A setup whose package has one byte changed, as a broken download leaves
// it: the user is asked, in the system's language, to download it again,
// and nothing is written.
TEST_F(SetupUiTest, ADamagedSetupAsksForANewDownloadAndWritesNothing) {
  std::string bytes = ReadWhole(SetupProgram(L"five"));
  const size_t at = bytes.find("payload of the five-action test product");
  ASSERT_NE(std::string::npos, at);
  bytes[at + 8] = static_cast<char>(bytes[at + 8] ^ 0x20);
  const std::wstring damaged = testDir_ + L"\\damaged setup.exe";
  ASSERT_TRUE(WriteWhole(damaged, bytes));
  CDrivenProcess setup;
  ASSERT_TRUE(setup.Start(damaged, L""));
  ASSERT_TRUE(setup.WaitFor([&] { return setup.MessageBoxWindow() != nullptr; }));
  HWND box = setup.MessageBoxWindow();
  EXPECT_EQ(texts_->damaged, MessageBoxText(box));
  EXPECT_EQ(texts_->errorCaption, Text(box));
  EXPECT_EQ(nullptr, setup.Dialog());
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1603u, ExitCode(&setup));
  EXPECT_FALSE(Exists(Product(L"Five")));
  EXPECT_EQ(before_, ExtractionDirectories());
}

// Failures the tolerance table excuses, and those it does not.
TEST_F(SetupUiTest, AFailedActionStopsTheRunUnlessItIsTolerated) {
  struct Case {
    const wchar_t* arguments;
    int button;
    const wchar_t* reached;     // written after a tolerated failure
    const wchar_t* notReached;  // written after a failure that stops
    const wchar_t* Texts::*result;
  } cases[] = {
      {L"", kInstall, L"Faults\\after-kill.txt", L"Faults\\after-file.txt", &Texts::installFailed},
      {L"/UNINSTALL", kUninstall, L"Faults\\after-delregister.txt", L"Faults\\after-unknown.txt",
       &Texts::removeFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::wstring copy = SetupCopy(L"faults", L"faults copy.exe");
    CDrivenProcess setup;
    HWND dialog = StartAndWaitForDialog(&setup, copy, c.arguments);
    ASSERT_NE(nullptr, dialog);
    Click(dialog, c.button);
    ASSERT_TRUE(setup.WaitFor([&] { return IsShown(dialog, kFinish); }));
    EXPECT_TRUE(setup.WaitFor([&] { return ItemText(dialog, kMessage) == texts_->*c.result; }))
        << ItemText(dialog, kMessage);
    EXPECT_TRUE(Exists(Product(c.reached)));
    EXPECT_FALSE(Exists(Product(c.notReached)));
    Click(dialog, kFinish);
    EXPECT_EQ(1603u, ExitCode(&setup));
  }
}

TEST_F(SetupUiTest, ARunningBrowserStopsAnInstallationButNotAnUninstallation) {
  struct Case {
    const wchar_t* program;
    const wchar_t* arguments;
    bool refused;
  } cases[] = {
      {L"firefox.exe", L"", true},
      {L"chrome.exe", L"", true},
      {L"Firefox.exe", L"", false},
      {L"firefox.exe", L"/UNINSTALL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.program) + L" " + c.arguments);
    // A directory per case: the file system keeps the letter case of a
    // name that exists already.
    const std::wstring browserDir = testDir_ + L"\\browser " + std::to_wstring(&c - cases);
    ::CreateDirectoryW(browserDir.c_str(), nullptr);
    const std::wstring browser = browserDir + L"\\" + c.program;
    ASSERT_TRUE(::CopyFileW((OwnDirectory() + L"\\ui_helper.exe").c_str(), browser.c_str(), FALSE));
    CDrivenProcess running;
    ASSERT_TRUE(running.Start(browser, L"idle"));
    const std::wstring copy = SetupCopy(L"five", L"five copy.exe");
    CDrivenProcess setup;
    ASSERT_TRUE(setup.Start(copy, c.arguments));
    if (c.refused && !SetupSpeaksTheSystemLanguage()) {
      // A message box would hold the program until answered: ending by
      // itself, it has shown none.
      EXPECT_FALSE(setup.WaitFor(
          [&] { return setup.MessageBoxWindow() != nullptr || setup.Dialog() != nullptr; }));
      EXPECT_EQ(1603u, ExitCode(&setup));
    } else if (c.refused) {
      ASSERT_TRUE(setup.WaitFor([&] { return setup.MessageBoxWindow() != nullptr; }));
      HWND box = setup.MessageBoxWindow();
      ASSERT_NE(nullptr, box);
      EXPECT_EQ(texts_->browser, MessageBoxText(box));
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      EXPECT_EQ(1603u, ExitCode(&setup));
    } else {
      ASSERT_TRUE(setup.WaitFor([&] { return setup.Dialog() != nullptr; }))
          << (setup.MessageBoxWindow() ? MessageBoxText(setup.MessageBoxWindow()) : L"no box");
      HWND dialog = setup.Dialog();
      ASSERT_NE(nullptr, dialog);
      ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      EXPECT_EQ(1602u, ExitCode(&setup));
    }
    ::TerminateProcess(running.Handle(), 0);
    ::WaitForSingleObject(running.Handle(), kPatience);
  }
}

}  // namespace

namespace {

// Opened for reading only: the file cannot be deleted or renamed while open.
ScopedHandle HoldOpen(const std::wstring& path) {
  return ScopedHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
}

TEST_F(SetupUiTest, AnActionLeftToTheNextRestartEndsWith3010) {
  struct Case {
    bool held;
    DWORD code;
  } cases[] = {{false, 0}, {true, 3010}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held ? "held" : "free");
    const std::wstring held = Product(L"held.txt");
    ScopedHandle file(::CreateFileW(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                    nullptr));
    ASSERT_TRUE(file);
    file.Reset();
    if (c.held) file = HoldOpen(held);
    CDrivenProcess setup;
    ASSERT_TRUE(setup.Start(SetupProgram(L"restart"), L"/S"));
    EXPECT_EQ(c.code, ExitCode(&setup));
  }
}

// The setup's own clean-up may leave its extraction directory to the next
// restart; that is no part of the product's installation.
TEST_F(SetupUiTest, TheSetupsOwnCleanUpNeedsNoRestart) {
  CDrivenProcess setup;
  ASSERT_TRUE(setup.Start(SetupProgram(L"five"), L"/S"));
  ASSERT_TRUE(WaitReached());
  std::set<std::wstring> now = ExtractionDirectories();
  for (const std::wstring& old : before_) now.erase(old);
  ASSERT_EQ(1u, now.size());
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  // The logo is the one file the dialog writes there (the script is read
  // from the package).
  ScopedHandle logo = HoldOpen(std::wstring(temp) + *now.begin() + L"\\" + kLogoRelativePath);
  ASSERT_TRUE(logo);
  LetGo();
  EXPECT_EQ(0u, ExitCode(&setup));
  EXPECT_TRUE(Exists(Product(L"Five\\finished.txt")));
}

}  // namespace

namespace {

// Without a text for Finish the dialog could not end its run, and without
// the question's texts nothing can be asked: both end before any work.
TEST_F(SetupUiTest, MissingTextsEndTheDialogBeforeAnyWork) {
  struct Case {
    const wchar_t* installed;
    DWORD code;
  } cases[] = {{nullptr, 1603}, {L"1.0.0.0", 1602}, {L"2.0.0.0", 1602}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed ? c.installed : L"not installed");
    if (c.installed) WriteInstalledVersion(c.installed, kBareUninstallKey);
    CDrivenProcess setup;
    ASSERT_TRUE(setup.Start(SetupProgram(L"bare"), L""));
    EXPECT_EQ(c.code, ExitCode(&setup));
    EXPECT_EQ(before_, ExtractionDirectories());
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kBareUninstallKey, KEY_WOW64_32KEY, 0);
  }
}

}  // namespace

namespace {

struct CallbackRun {
  CActionProgress* progress;
  CPropertyBag* userData;
  int32_t answer;
};

DWORD WINAPI RunCallback(void* parameter) {
  CallbackRun* run = static_cast<CallbackRun*>(parameter);
  run->answer = CSetupDlg::OnActionProgress(run->progress, run->userData);
  return 0;
}

BOOL CALLBACK FirstVisibleWindow(HWND window, LPARAM found) {
  if (!::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The worker's progress callback reached without its dialog (user data
// without the dialog's address): it says so in a message box captioned
// with the action's name, and the run goes on.
TEST(SetupWorkerCallback, WithoutItsDialogItSaysSoAndGoesOn) {
  CPropertyBag empty(2048);
  struct Case {
    const char* what;
    CPropertyBag* userData;
  } cases[] = {{"no user data", nullptr}, {"user data without the dialog", &empty}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CActionProgress progress;
    progress.total = 3;
    progress.name = CDualString(L"DelRegister");
    progress.executed = 1;
    progress.result = 5;  // a failure the tolerance table would not excuse
    CallbackRun run = {&progress, c.userData, -1};
    DWORD threadId = 0;
    ScopedHandle thread(::CreateThread(nullptr, 0, RunCallback, &run, 0, &threadId));
    ASSERT_TRUE(thread);
    HWND box = nullptr;
    // The wait on the thread also ends this often to look for its window.
    for (int waited = 0; !box && waited < 1500; ++waited) {
      if (::WaitForSingleObject(thread.Get(), 20) == WAIT_OBJECT_0) break;
      ::EnumThreadWindows(threadId, FirstVisibleWindow, reinterpret_cast<LPARAM>(&box));
    }
    ASSERT_NE(nullptr, box) << "no message box";
    EXPECT_EQ(L"DelRegister", Text(box));
    EXPECT_EQ(L"Ptr is NULL", MessageBoxText(box));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread.Get(), kPatience));
    EXPECT_EQ(ProgressGoOn, run.answer);
  }
}

}  // namespace
