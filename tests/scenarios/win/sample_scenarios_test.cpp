// The sample product as its users meet it, on a clean machine: setups built
// from examples/sample-product (and variants of it: one version up, one that
// waits where the test wants to look, three with a broken script), started
// as a user or a deployment tool starts them, and the machine looked at
// afterwards through Win32. Each scenario undoes what it did, so that they
// can share one prefix; none may run beside another.
#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actions/win/file_operations.h"
#include "base/file_system.h"
#include "base/win/scoped_handle.h"
#include "browser_test_support.h"
#include "machine_checks.h"
#include "sample_names.h"
#include "setup_log_lines.h"
#include "setup_runs.h"
#include "ui_driver.h"
#include "ui_test_names.h"

namespace {

using namespace scenario;
using ui_test::CDrivenProcess;
using ui_test::Click;
using ui_test::CountLines;
using ui_test::ExtractionDirectories;
using ui_test::IsShown;
using ui_test::ItemText;
using ui_test::LogLines;
using ui_test::MessageBoxText;
using ui_test::MissingInOrder;
using ui_test::Text;

constexpr int kMessage = 1001, kInstall = 1002, kUninstall = 1004, kFinish = 1005;
// A whole installation, with its Firefox step through the host's NSS.
constexpr DWORD kRunPatience = 180000;

constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    L"{5A3E7C11-2B4D-4F6A-8C9E-0D1F2A3B4C5D}";
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Sample Maker\\Sample Product";
constexpr wchar_t kUserKey[] = L"Software\\Sample Maker\\Sample Product";
constexpr wchar_t kComServerKey[] =
    L"SOFTWARE\\Classes\\CLSID\\{5A3E7C10-2B4D-4F6A-8C9E-0D1F2A3B4C5D}\\InprocServer32";
constexpr wchar_t kWindowClass[] = L"SampleProductWindow";

// The texts of the sample's script in English, the scenario prefixes'
// language.
constexpr wchar_t kInstallTitle[] = L"Sample Product Setup";
constexpr wchar_t kRemoveTitle[] = L"Remove Sample Product";
constexpr wchar_t kInstalledText[] = L"Sample Product is installed.";
constexpr wchar_t kRemovedText[] = L"Sample Product is removed.";
constexpr wchar_t kInstanceText[] = L"Sample Product Setup is already running.";

// Where the sample goes, as the script names it.
struct Places {
  std::wstring installDir = ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Sample Maker\\Sample Product";
  std::wstring publisherDir = ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Sample Maker";
  std::wstring appDir = installDir + L"\\bin";
  std::wstring app = appDir + L"\\SampleApp.exe";
  std::wstring uninstaller = installDir + L"\\SampleProduct-uninstall.exe";
  std::wstring nativePublisherDir = NativeProgramFiles() + L"\\Sample Maker";
  std::wstring sharedNotes = nativePublisherDir + L"\\Shared\\Notes.txt";
  std::wstring startMenuDir = ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Sample Product";
  std::wstring startMenuLink = startMenuDir + L"\\Sample Product.lnk";
  std::wstring desktopLink = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Sample Product.lnk";
  std::wstring taskFile = ShellFolder(CSIDL_WINDOWS) + L"\\Tasks\\Sample Product Update.job";
};

std::wstring SetupProgram(const std::wstring& variant) {
  return OwnDirectory() + L"\\SampleProduct-Setup" + variant + L".exe";
}
std::wstring Packed(const std::wstring& variant, const std::wstring& file) {
  return OwnDirectory() + L"\\SampleProduct-Setup" + variant + L"-package\\PackageFiles\\" + file;
}
std::string RootCertificate() {
  return FileBytes(Packed(L"", L"CertToReg\\SampleRoot.cer")).value_or("");
}

// A Firefox profile of the prefix's user, with both databases, named first
// in the user's profile list; the Mozilla folder goes again afterwards.
class CFirefoxProfile {
 public:
  CFirefoxProfile() {
    mozilla_ = ShellFolder(CSIDL_APPDATA) + L"\\Mozilla";
    (void)DeleteDirectoryTree(mozilla_.c_str());
    profile_ = mozilla_ + L"\\Firefox\\Profiles\\sample.default";
    ready_ = CreateDirectoryChain(profile_.c_str()) == kOk &&
             browser_test::WriteFileBytes(mozilla_ + L"\\Firefox\\profiles.ini",
                                          browser_test::ProfilesIni("Profiles/sample.default")) &&
             browser_test::CreateDatabase(profile_, true) &&
             browser_test::CreateDatabase(profile_, false);
  }
  ~CFirefoxProfile() { (void)DeleteDirectoryTree(mozilla_.c_str()); }
  CFirefoxProfile(const CFirefoxProfile&) = delete;
  CFirefoxProfile& operator=(const CFirefoxProfile&) = delete;

  bool IsReady() const { return ready_; }
  // In both databases: the sample's root certificate, once, trusted as a root.
  void ExpectTheRootCertificate() const {
    for (bool sql : {false, true}) {
      SCOPED_TRACE(sql ? "cert9.db" : "cert8.db");
      EXPECT_EQ(std::vector<std::string>{"CT,C,C"}, browser_test::ListedTrust(profile_, sql));
      EXPECT_TRUE(RootCertificate() == browser_test::ListedCertificate(profile_, sql));
    }
  }

 private:
  std::wstring mozilla_;
  std::wstring profile_;
  bool ready_ = false;
};

DWORD ExitCode(CDrivenProcess* process, DWORD patience = kRunPatience) {
  DWORD code = 0xBAD;
  EXPECT_TRUE(process->WaitForExit(&code, patience)) << "did not end";
  return code;
}

// Runs a program to its end in `directory`, as a deployment tool does: no
// window may appear. `processId` receives its id.
DWORD RunUnattended(const std::wstring& program, const std::wstring& arguments,
                    const std::wstring& directory, DWORD* processId = nullptr) {
  CDrivenProcess process;
  EXPECT_TRUE(process.Start(program, arguments, directory));
  if (processId) *processId = process.Id();
  return ui_test::ExitCodeWithoutWindows(&process, kRunPatience);
}

DWORD RunSilently(const std::wstring& setup) {
  CDrivenProcess process;
  EXPECT_TRUE(process.Start(setup, L"/S"));
  return ExitCode(&process);
}

// Waits for each process while it runs; one that has ended already counts.
void WaitForAll(const std::vector<DWORD>& processes) {
  for (DWORD id : processes) {
    CDrivenProcess process;
    if (!process.Attach(id)) continue;
    DWORD code = 0;
    EXPECT_TRUE(process.WaitForExit(&code)) << "process " << id << " did not end";
  }
}

class SampleScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(RootCertificate().empty()) << "the package beside the test is missing";
    before_ = ExtractionDirectories();
  }
  void TearDown() override {
    // The program the installation started last, should a scenario have
    // stopped before the uninstallation ended it.
    for (DWORD id : ProcessesNamed(L"SampleApp.exe")) {
      CDrivenProcess app;
      if (app.Attach(id)) ::TerminateProcess(app.Handle(), 0);
    }
  }

  // Everything the installation of `variant` puts in place, in the places
  // of the Windows it runs on. `setup` is the program that installed it.
  void ExpectInstalled(const std::wstring& variant, const wchar_t* version,
                       const std::wstring& setup) {
    SCOPED_TRACE(L"installed from " + setup);
    const struct {
      const wchar_t* packed;
      std::wstring installed;
    } files[] = {
        {L"bin\\SampleApp.exe", places_.app},
        {L"bin\\Notes.txt", places_.appDir + L"\\Notes.txt"},
        {L"com\\SampleCom.dll", places_.appDir + L"\\SampleCom.dll"},
        {L"res\\SampleProduct.ico", places_.installDir + L"\\SampleProduct.ico"},
    };
    for (const auto& file : files) {
      SCOPED_TRACE(file.installed);
      const std::optional<std::string> bytes = FileBytes(file.installed);
      ASSERT_TRUE(bytes.has_value());
      EXPECT_TRUE(*bytes == FileBytes(Packed(variant, file.packed)).value_or("")) << "bytes differ";
    }
    EXPECT_TRUE(FileBytes(places_.uninstaller) == FileBytes(setup)) << "the uninstaller";
    // The program created the COM object during the installation.
    EXPECT_EQ(std::optional<std::string>("com: ok\r\n"),
              FileBytes(places_.appDir + L"\\selftest.txt"));
    EXPECT_EQ(places_.appDir + L"\\SampleCom.dll",
              RegString(HKEY_LOCAL_MACHINE, kComServerKey, nullptr, View::k32).value_or(L""));
    if (Is64BitMachine()) {
      EXPECT_TRUE(FileBytes(places_.sharedNotes) == FileBytes(Packed(variant, L"bin\\Notes.txt")));
    }

    EXPECT_EQ(places_.installDir,
              RegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"InstallDir", View::k32).value_or(L""));
    EXPECT_EQ(std::optional<DWORD>(3), RegDword(HKEY_LOCAL_MACHINE, kSettingsKey, L"Level", View::k64));
    EXPECT_EQ(L"from Settings.reg",
              RegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"Imported", View::k64).value_or(L""));
    EXPECT_EQ(std::optional<std::string>(std::string("\x0a\xff\x10", 3)),
              RegBinary(HKEY_CURRENT_USER, kUserKey, L"Key", View::k32));

    const struct {
      const wchar_t* name;
      std::wstring value;
    } entry[] = {
        {L"DisplayName", L"Sample Product"},
        {L"DisplayVersion", version},
        {L"Publisher", L"Sample Maker"},
        {L"DisplayIcon", places_.installDir + L"\\SampleProduct.ico"},
        {L"UninstallString", L"\"" + places_.uninstaller + L"\""},
    };
    for (const auto& value : entry) {
      SCOPED_TRACE(value.name);
      EXPECT_EQ(value.value,
                RegString(HKEY_LOCAL_MACHINE, kUninstallKey, value.name, View::k32).value_or(L"-"));
    }

    for (const std::wstring& link : {places_.startMenuLink, places_.desktopLink}) {
      SCOPED_TRACE(link);
      EXPECT_EQ(places_.app, ShortcutTarget(link).value_or(L"no shortcut"));
    }
    EXPECT_TRUE(MachineStoreHolds(L"ROOT", RootCertificate()));
    EXPECT_TRUE(Exists(places_.taskFile));
  }

  // What the uninstallation takes away; the user's own settings and the
  // root certificate stay, as the script means them to.
  void ExpectRemoved() {
    for (const std::wstring& path :
         {places_.publisherDir, places_.nativePublisherDir, places_.startMenuDir,
          places_.desktopLink, places_.taskFile}) {
      EXPECT_FALSE(Exists(path)) << ToNarrow(path);
    }
    for (View view : {View::k32, View::k64}) {
      SCOPED_TRACE(view == View::k32 ? "32-bit view" : "64-bit view");
      EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Sample Maker", view));
      EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, view));
      EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kComServerKey, view));
    }
    EXPECT_TRUE(RegBinary(HKEY_CURRENT_USER, kUserKey, L"Key", View::k32).has_value());
    EXPECT_TRUE(MachineStoreHolds(L"ROOT", RootCertificate()));
  }

  // Nothing of the product on the machine, and no extraction directory left.
  void ExpectUntouched() {
    for (const std::wstring& path : {places_.publisherDir, places_.nativePublisherDir,
                                     places_.startMenuDir, places_.desktopLink, places_.taskFile}) {
      EXPECT_FALSE(Exists(path)) << ToNarrow(path);
    }
    for (View view : {View::k32, View::k64}) {
      EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Sample Maker", view));
      EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, view));
    }
    EXPECT_EQ(before_, ExtractionDirectories());
  }

  // The installed uninstaller started from the uninstall entry, as
  // "Programs and Features" starts it: it hands the work to a copy of
  // itself and ends; the copy's dialog is driven to its end, and the copy
  // deletes its own file once it has ended. Answers the copy's exit code.
  DWORD UninstallAsTheSystemDoes() {
    const std::optional<std::wstring> command =
        RegString(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString", View::k32);
    EXPECT_TRUE(command.has_value()) << "no uninstall entry";
    if (!command) return 0xBAD;
    CDrivenProcess launcher;
    EXPECT_TRUE(launcher.StartCommandLine(*command));
    EXPECT_EQ(0u, ExitCode(&launcher));
    const std::vector<DWORD> copies = ChildrenOf(launcher.Id());
    EXPECT_EQ(1u, copies.size()) << "the uninstaller's copy";
    if (copies.size() != 1) return 0xBAD;
    CDrivenProcess copy;
    EXPECT_TRUE(copy.Attach(copies[0]));
    const std::wstring copyPath = ImagePath(copy.Handle());
    EXPECT_NE(std::wstring::npos, copyPath.find(L"Uninstallation_")) << ToNarrow(copyPath);
    EXPECT_TRUE(copy.WaitFor([&] { return copy.Dialog() != nullptr; }));
    HWND dialog = copy.Dialog();
    if (!dialog) return 0xBAD;
    EXPECT_TRUE(copy.WaitFor([&] { return Text(dialog) == kRemoveTitle; })) << ToNarrow(Text(dialog));
    EXPECT_TRUE(IsShown(dialog, kUninstall));
    Click(dialog, kUninstall);
    EXPECT_TRUE(copy.WaitFor([&] { return IsShown(dialog, kFinish); }, kRunPatience));
    // The result text follows the Finish button.
    EXPECT_TRUE(copy.WaitFor([&] { return ItemText(dialog, kMessage) == kRemovedText; }))
        << ToNarrow(ItemText(dialog, kMessage));
    Click(dialog, kFinish);
    const DWORD code = ExitCode(&copy);
    WaitForAll(ChildrenOf(copies[0]));  // the command interpreter that deletes the copy
    EXPECT_FALSE(Exists(copyPath)) << "the copy's file";
    EXPECT_FALSE(Exists(DirectoryOf(copyPath))) << "the copy's directory";
    return code;
  }

  static std::string ToNarrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

  Places places_;
  std::set<std::wstring> before_;
};

TEST_F(SampleScenario, InteractiveInstallThenTheInstalledUninstaller) {
  CFirefoxProfile firefox;
  ASSERT_TRUE(firefox.IsReady());

  CDrivenProcess setup;
  ASSERT_TRUE(setup.Start(SetupProgram(L""), L""));
  ASSERT_TRUE(setup.WaitFor([&] { return setup.Dialog() != nullptr; }));
  HWND dialog = setup.Dialog();
  EXPECT_TRUE(setup.WaitFor([&] { return Text(dialog) == kInstallTitle; })) << ToNarrow(Text(dialog));
  EXPECT_EQ(L"Welcome to Sample Product 1.0.0.7. Press Install to go on.", ItemText(dialog, kMessage));
  Click(dialog, kInstall);
  ASSERT_TRUE(setup.WaitFor([&] { return IsShown(dialog, kFinish); }, kRunPatience));
  EXPECT_TRUE(setup.WaitFor([&] { return ItemText(dialog, kMessage) == kInstalledText; }))
      << ToNarrow(ItemText(dialog, kMessage));
  Click(dialog, kFinish);
  EXPECT_EQ(0u, ExitCode(&setup));

  ExpectInstalled(L"", L"1.0.0.7", SetupProgram(L""));
  firefox.ExpectTheRootCertificate();
  EXPECT_EQ(before_, ExtractionDirectories());
  // The finishing list started the product: a window with its name.
  const std::vector<DWORD> apps = ProcessesNamed(L"SampleApp.exe");
  ASSERT_EQ(1u, apps.size());
  CDrivenProcess app;
  ASSERT_TRUE(app.Attach(apps[0]));
  EXPECT_TRUE(app.WaitFor([] { return FindProductWindow(kWindowClass, sample::kProductName); }));

  EXPECT_EQ(0u, UninstallAsTheSystemDoes());
  EXPECT_EQ(0u, ExitCode(&app)) << "the uninstallation ends the program";
  EXPECT_FALSE(Exists(places_.uninstaller)) << "the file the system started";
  ExpectRemoved();
  // The uninstallation's list passes the step too: the profile keeps the
  // certificate.
  firefox.ExpectTheRootCertificate();
  EXPECT_EQ(before_, ExtractionDirectories());
}

TEST_F(SampleScenario, SilentInstallReinstallAndUpgradeOverAHeldFile) {
  CFirefoxProfile firefox;
  ASSERT_TRUE(firefox.IsReady());
  // Installed, then the same version again: a silent run asks nothing.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(0u, RunSilently(SetupProgram(L"")));
    ExpectInstalled(L"", L"1.0.0.7", SetupProgram(L""));
  }
  firefox.ExpectTheRootCertificate();

  // The newer version over it, while a program holds one of its files
  // open: that one is staged beside it and swapped at the next restart.
  const std::wstring notes = places_.appDir + L"\\Notes.txt";
  const std::string oldNotes = FileBytes(Packed(L"", L"bin\\Notes.txt")).value_or("");
  const std::string newNotes = FileBytes(Packed(L"-newer", L"bin\\Notes.txt")).value_or("");
  ASSERT_NE(oldNotes, newNotes);
  {
    ScopedHandle held(::CreateFileW(notes.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(3010u, RunSilently(SetupProgram(L"-newer")));
    EXPECT_EQ(L"1.1.0.7", RegString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion", View::k32)
                              .value_or(L""));
    EXPECT_TRUE(FileBytes(places_.uninstaller) == FileBytes(SetupProgram(L"-newer")));
    EXPECT_EQ(std::optional<std::string>(oldNotes), FileBytes(notes)) << "replaced while held";
    EXPECT_EQ(std::optional<std::string>(newNotes), FileBytes(notes + L"_Discard_1"));
  }
  // The restart: Wine carries out the pending renames when the prefix boots.
  CDrivenProcess restart;
  ASSERT_TRUE(restart.Start(ShellFolder(CSIDL_SYSTEM) + L"\\wineboot.exe", L"-r"));
  EXPECT_EQ(0u, ExitCode(&restart));
  EXPECT_EQ(std::optional<std::string>(newNotes), FileBytes(notes));
  EXPECT_FALSE(Exists(notes + L"_Discard_1"));
  ExpectInstalled(L"-newer", L"1.1.0.7", SetupProgram(L"-newer"));

  EXPECT_EQ(0u, UninstallAsTheSystemDoes());
  ExpectRemoved();
  EXPECT_EQ(before_, ExtractionDirectories());
}

TEST_F(SampleScenario, InstallWhileTheProgramRuns) {
  ASSERT_EQ(0u, RunSilently(SetupProgram(L"")));
  // Ours, started as a user starts it, beside the one the finishing list
  // started.
  CDrivenProcess app;
  ASSERT_TRUE(app.Start(places_.app, L""));
  ASSERT_TRUE(app.WaitFor([] { return FindProductWindow(kWindowClass, sample::kProductName); }));
  const std::vector<DWORD> running = ProcessesNamed(L"SampleApp.exe");
  EXPECT_EQ(2u, running.size());

  EXPECT_EQ(0u, RunSilently(SetupProgram(L"")));
  EXPECT_EQ(0u, ExitCode(&app, ui_test::kPatience)) << "KillProcess ends it";
  WaitForAll(running);
  ExpectInstalled(L"", L"1.0.0.7", SetupProgram(L""));

  EXPECT_EQ(0u, UninstallAsTheSystemDoes());
  ExpectRemoved();
}

TEST_F(SampleScenario, ABrokenScriptChangesNothing) {
  for (const wchar_t* defect : {L"macro", L"installdir", L"xml"}) {
    for (const wchar_t* arguments : {L"", L"/S"}) {
      SCOPED_TRACE(std::wstring(defect) + L" " + arguments);
      CDrivenProcess setup;
      ASSERT_TRUE(setup.Start(SetupProgram(std::wstring(L"-broken-") + defect), arguments));
      EXPECT_EQ(1603u, ExitCode(&setup));
      ExpectUntouched();
    }
  }
}

TEST_F(SampleScenario, CancelInTheMiddleKeepsWhatWasDone) {
  // The held variant runs the dialog tests' helper before it imports the
  // certificate; the helper waits there until the test lets it go.
  const std::wstring scratch = ShellFolder(CSIDL_PROGRAM_FILES) + L"\\SetupScenario";
  ASSERT_EQ(kOk, CreateDirectoryChain((scratch + L"\\").c_str()));
  ASSERT_TRUE(::CopyFileW((OwnDirectory() + L"\\ui_helper.exe").c_str(),
                          (scratch + L"\\ui_helper.exe").c_str(), FALSE));
  ScopedHandle reached(::CreateEventW(nullptr, FALSE, FALSE, ui_test::kReachedEvent));
  ScopedHandle go(::CreateEventW(nullptr, TRUE, FALSE, ui_test::kGoEvent));
  ASSERT_TRUE(reached && go);

  CDrivenProcess setup;
  ASSERT_TRUE(setup.Start(SetupProgram(L"-held"), L""));
  ASSERT_TRUE(setup.WaitFor([&] { return setup.Dialog() != nullptr; }));
  HWND dialog = setup.Dialog();
  Click(dialog, kInstall);
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(reached.Get(), kRunPatience));
  ui_test::Click(dialog, 1003);  // Cancel
  // Handled before the helper lets the list go on: the dialog's thread
  // answers this only after the click posted before it.
  EXPECT_TRUE(::IsWindowVisible(dialog));
  ::SetEvent(go.Get());
  EXPECT_EQ(1602u, ExitCode(&setup));

  // What the finished actions did stays; nothing after the held one ran.
  EXPECT_TRUE(FileBytes(places_.app) == FileBytes(Packed(L"-held", L"bin\\SampleApp.exe")));
  EXPECT_TRUE(Exists(places_.startMenuLink));
  EXPECT_EQ(places_.installDir,
            RegString(HKEY_LOCAL_MACHINE, kSettingsKey, L"InstallDir", View::k32).value_or(L""));
  EXPECT_FALSE(Exists(places_.taskFile));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, View::k32));
  EXPECT_FALSE(Exists(places_.appDir + L"\\selftest.txt"));
  EXPECT_EQ(before_, ExtractionDirectories());

  // Cleaned up by an uninstallation of a copy of the setup (an
  // uninstallation deletes the program that runs it).
  const std::wstring cleaner = scratch + L"\\cleaner.exe";
  ASSERT_TRUE(::CopyFileW(SetupProgram(L"").c_str(), cleaner.c_str(), FALSE));
  CDrivenProcess uninstall;
  ASSERT_TRUE(uninstall.Start(cleaner, L"/UNINSTALL"));
  ASSERT_TRUE(uninstall.WaitFor([&] { return uninstall.Dialog() != nullptr; }));
  HWND removal = uninstall.Dialog();
  Click(removal, kUninstall);
  ASSERT_TRUE(uninstall.WaitFor([&] { return IsShown(removal, kFinish); }, kRunPatience));
  Click(removal, kFinish);
  EXPECT_EQ(0u, ExitCode(&uninstall));
  WaitForAll(ChildrenOf(uninstall.Id()));
  (void)DeleteDirectoryTree(scratch.c_str());
  ExpectRemoved();
}

TEST_F(SampleScenario, TwoSetupsStartedTogether) {
  CDrivenProcess first, second;
  ASSERT_TRUE(first.Start(SetupProgram(L""), L""));
  ASSERT_TRUE(second.Start(SetupProgram(L""), L""));
  CDrivenProcess* runs = nullptr;
  CDrivenProcess* refused = nullptr;
  ASSERT_TRUE(first.WaitFor([&] {
    if (first.Dialog() && second.MessageBoxWindow()) {
      runs = &first, refused = &second;
    } else if (second.Dialog() && first.MessageBoxWindow()) {
      runs = &second, refused = &first;
    }
    return runs != nullptr;
  }));
  HWND box = refused->MessageBoxWindow();
  EXPECT_EQ(kInstallTitle, Text(box));
  EXPECT_EQ(kInstanceText, MessageBoxText(box));
  EXPECT_EQ(nullptr, refused->Dialog());
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1618u, ExitCode(refused));
  ::PostMessageW(runs->Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(1602u, ExitCode(runs));
  ExpectUntouched();
}

TEST_F(SampleScenario, TheFilesAndValuesOfEachWindows) {
  ASSERT_EQ(0u, RunSilently(SetupProgram(L"")));
  ExpectInstalled(L"", L"1.0.0.7", SetupProgram(L""));
  const bool x64 = Is64BitMachine();
  // A 64-bit Windows puts a 32-bit product under "Program Files (x86)" and
  // its values in the 32-bit view, unless the script asks for the 64-bit
  // ones; a 32-bit Windows has one of each.
  EXPECT_EQ(x64, places_.installDir.find(L"Program Files (x86)\\") != std::wstring::npos)
      << ToNarrow(places_.installDir);
  EXPECT_EQ(x64, Exists(places_.sharedNotes));
  EXPECT_EQ(std::wstring::npos, places_.sharedNotes.find(L"(x86)"));
  const struct {
    const wchar_t* key;
    const wchar_t* name;
    View written;
  } values[] = {
      {kSettingsKey, L"InstallDir", View::k32},
      {kSettingsKey, L"Level", View::k64},
      {kSettingsKey, L"Imported", View::k64},
      {kUninstallKey, L"DisplayVersion", View::k32},
      {kComServerKey, nullptr, View::k32},
  };
  for (const auto& value : values) {
    SCOPED_TRACE(std::wstring(value.key) + L" " + (value.name ? value.name : L"(default)"));
    const View other = value.written == View::k32 ? View::k64 : View::k32;
    HKEY root = HKEY_LOCAL_MACHINE;
    const bool inWritten = RegString(root, value.key, value.name, value.written).has_value() ||
                           RegDword(root, value.key, value.name, value.written).has_value();
    const bool inOther = RegString(root, value.key, value.name, other).has_value() ||
                         RegDword(root, value.key, value.name, other).has_value();
    EXPECT_TRUE(inWritten);
    // On 32-bit Windows the two views are one registry.
    EXPECT_EQ(!x64, inOther);
  }

  EXPECT_EQ(0u, UninstallAsTheSystemDoes());
  ExpectRemoved();
}

}  // namespace

// A deployment tool's run: "/QUIET" with a log named relative to the
// directory the tool starts it in, then the installed uninstaller, quiet
// too, which waits for its copy and ends with the copy's exit code. Nothing
// shows; the logs tell the runs step by step.
TEST_F(SampleScenario, QuietInstallAndUninstallWithALog) {
  CFirefoxProfile firefox;
  ASSERT_TRUE(firefox.IsReady());
  const std::wstring logDir = ShellFolder(CSIDL_COMMON_APPDATA) + L"\\Sample Scenario Logs";
  (void)DeleteDirectoryTree(logDir.c_str());
  ASSERT_TRUE(::CreateDirectoryW(logDir.c_str(), nullptr));

  ASSERT_EQ(0u, RunUnattended(SetupProgram(L""), L"/QUIET /LOG=install.log", logDir));
  ExpectInstalled(L"", L"1.0.0.7", SetupProgram(L""));
  firefox.ExpectTheRootCertificate();
  EXPECT_EQ(before_, ExtractionDirectories());
  const std::vector<std::string> installLog = LogLines(logDir + L"\\install.log");
  EXPECT_EQ("", MissingInOrder(installLog, {"Command line: ", "Run mode: install, quiet",
                                            "Extraction directory: ", "ProductName: Sample Product",
                                            "Version: 1.0.0.7", "Action list \"Insall\": ",
                                            ": KillProcess", ": RegCertFile",
                                            ": SetAppTaskScheduler", "Firefox step: ",
                                            ": StartProcess",
                                            "The action list ended: 0x00000000 success",
                                            "Finishing action StartProcess", "Exit code 0"}));
  // Every action of the list has its line: " of 22: ", the script's 22.
  EXPECT_EQ(1u, CountLines(installLog, "Action list \"Insall\": 22 actions"));
  for (int number = 1; number <= 22; ++number) {
    EXPECT_LE(1u, CountLines(installLog, "Action " + std::to_string(number) + " of 22: "))
        << "action " << number;
  }

  // The uninstaller the deployment tool started waits for its copy and
  // ends with the copy's exit code; the copy takes the whole product away,
  // the waiting uninstaller's file too.
  DWORD launcher = 0;
  ASSERT_EQ(0u, RunUnattended(places_.uninstaller, L"/qn /LOG uninstall.log", logDir, &launcher));
  EXPECT_EQ("", MissingInOrder(LogLines(logDir + L"\\uninstall.log"),
                               {"Run mode: uninstall launcher, quiet", "Handing the uninstallation to ",
                                "This program waits for its copy as ", "Run mode: uninstall, quiet",
                                "Action list \"Uninstall\": ", ": DelRegister", "Exit code 0",
                                "Exit code 0"}));
  ExpectRemoved();
  // The copy's and the uninstaller's own deletion, once both have ended:
  // the copy may be gone already, so its command interpreter is found by
  // name (this prefix runs nothing else).
  WaitForAll(ChildrenOf(launcher));
  WaitForAll(ProcessesNamed(L"cmd.exe"));
  EXPECT_EQ(before_, ExtractionDirectories());
  (void)DeleteDirectoryTree(logDir.c_str());
}
