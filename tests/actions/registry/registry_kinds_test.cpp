/*
 * Runs the registry action kinds AddRegister, DelRegister and RunRegFile through a CActionFactory
 * the way the run loop does, one script element at a time, and then checks the registry directly
 * through the registry_test helpers. Each fixture owns a TestKey, so every key written below
 * Software\SetupTests\<unique> in HKCU and HKLM is deleted in both views when the test ends. The
 * tests cover descriptions, value parsing and refusals, the view chosen by Key64 and os, value and
 * tree deletion, and where a .reg import lands. They also cover the redirection state when the
 * editor starts and which kinds report possible association changes.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "action_script.h"
#include "action_test_support.h"
#include "actions/action.h"
#include "actions/action_factory.h"
#include "actions/registry/win/run_reg_file_action.h"
#include "registry_test_util.h"
#include "test_env.h"

namespace {

using registry_test::KeyExists;
using registry_test::RawValue;

using namespace action_test;

// Templates keyed by element name; $[path] and $[src] are filled from the action, and Run can hand
// back the resulting text.
const char kDescriptions[] =
    "<AddRegister><en_us>Write $[path]</en_us></AddRegister>"
    "<DelRegister><en_us>Delete $[path]</en_us></DelRegister>"
    "<RunRegFile><en_us>Import $[src]</en_us></RunRegFile>";

// Runs registry elements through the factory as the run loop does, below a
// key of this process in HKCU and HKLM (both views), removed afterwards.
class RegistryKindTest : public testing::Test {
 protected:
  // UniqueName keeps this run's key apart from other runs, so leftovers or parallel runs do not
  // collide.
  RegistryKindTest() : key_(UniqueName(L"kinds")) {}

  // The subkey for scripts: Software\SetupTests\<unique>\tail.
  std::string SubKey(const char* tail) const { return ToUtf8(WideSubKey(tail)); }
  // The tail is widened byte by byte, which is right only for ASCII tails like the ones used here;
  // SubKey turns the result back into UTF-8 for an attribute.
  std::wstring WideSubKey(const char* tail) const {
    return key_.Path(std::wstring(tail, tail + strlen(tail)));
  }

  // Returns the action's result code; the description is filled even when the action refuses to
  // run, as AddRegisterRefusals checks.
  ResultCode Run(const std::string& element, std::wstring* description = nullptr) {
    return RunAsRunLoop(&factory_, element, kDescriptions, description);
  }

  registry_test::TestKey key_;
  CActionFactory factory_;
  TempDir temp_;
};

// The extra text is pasted unchanged before "/>", so it must start with a space, as in "
// Key64=\"true\"". No value is XML-escaped.
std::string AddRegister(const std::string& root, const std::string& subKey, const char* name,
                        const char* type, const char* data, const char* extra = "") {
  return "<AddRegister Root=\"" + root + "\" SubKey=\"" + subKey + "\" ValueName=\"" + name +
         "\" ValueType=\"" + type + "\" ValueData=\"" + data + "\"" + extra + "/>";
}

// $[path] joins root, subkey and value name with backslashes and ends in a backslash when
// ValueName is absent; for DelRegister the Key64 setting follows the path. Neither a lowercase
// ValueType nor an os attribute naming no system stops the description.
TEST_F(RegistryKindTest, Descriptions) {
  std::wstring text;
  Run("<AddRegister Root=\"HKLM\" SubKey=\"A\\B\" ValueType=\"reg_sz\" ValueData=\"x\"/>", &text);
  EXPECT_EQ(L"Write HKLM\\A\\B\\", text);
  Run("<DelRegister Root=\"R\" SubKey=\"S\" ValueName=\"V\" Key64=\"TRUE\" os=\"os32\"/>", &text);
  EXPECT_EQ(L"Delete R\\S\\V m_b64Key=true", text);
  Run("<DelRegister Root=\"R\" SubKey=\"S\" os=\"os32\"/>", &text);
  EXPECT_EQ(L"Delete R\\S\\ m_b64Key=false", text);
  Run("<RunRegFile Src=\"C:\\x y\\a.reg\" os=\"nowhere\"/>", &text);
  EXPECT_EQ(L"Import C:\\x y\\a.reg", text);
}

TEST_F(RegistryKindTest, AddRegisterValueTypes) {
  const std::wstring path = WideSubKey("types\\deep\\er");
  struct Case {
    const char* name;
    const char* type;
    const char* data;
    ResultCode result;
    DWORD storedType;
    std::string storedBytes;  // of the data, without a terminator
  };
  // Only the data's own bytes are compared, because the system may keep one extra null after a
  // string. REG_SZ keeps "%SystemRoot%" unexpanded: 12 wide characters, 24 bytes. REG_DWORD takes
  // signed decimal with leading blanks: "16" gives 0x10, " -1" gives 0xFFFFFFFF, and "0x10" gives
  // 0, so no hex prefix is recognised. REG_BINARY takes hex digit pairs in either case and refuses
  // an odd length or a non-hex digit. Type names must match exactly in uppercase.
  const Case cases[] = {
      {"sz", "REG_SZ", "%SystemRoot%", kOk, REG_SZ,
       std::string(reinterpret_cast<const char*>(L"%SystemRoot%"), 24)},
      {"dec", "REG_DWORD", "16", kOk, REG_DWORD, std::string("\x10\0\0\0", 4)},
      {"hex", "REG_DWORD", "0x10", kOk, REG_DWORD, std::string("\0\0\0\0", 4)},
      {"neg", "REG_DWORD", " -1", kOk, REG_DWORD, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"bin", "REG_BINARY", "0aFF", kOk, REG_BINARY, std::string("\x0A\xFF", 2)},
      {"odd", "REG_BINARY", "0aF", kErrInvalidArg, 0, ""},
      {"nonhex", "REG_BINARY", "0g", kErrInvalidArg, 0, ""},
      {"lower", "reg_sz", "x", kErrInvalidArg, 0, ""},
      {"none", "", "x", kErrInvalidArg, 0, ""},
  };
  // All cases write to the same key under their own value names; a refused case must leave no
  // value, so RawValue must then return false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, Run(AddRegister("HKEY_CURRENT_USER", SubKey("types\\deep\\er"), c.name,
                                        c.type, c.data)));
    DWORD type = 0;
    std::vector<BYTE> bytes;
    const std::wstring name(c.name, c.name + strlen(c.name));
    const bool stored = RawValue(HKEY_CURRENT_USER, path, name.c_str(), &type, &bytes);
    EXPECT_EQ(c.result == kOk, stored);
    if (!stored) continue;
    EXPECT_EQ(c.storedType, type);
    // Asserted so that the iterator arithmetic on the next line stays inside the vector.
    ASSERT_GE(bytes.size(), c.storedBytes.size());
    EXPECT_EQ(c.storedBytes, std::string(bytes.begin(), bytes.begin() + c.storedBytes.size()));
  }
}

TEST_F(RegistryKindTest, AddRegisterRefusals) {
  std::wstring text;
  // Only full root names are accepted, so HKLM is refused as invalid, yet the description is still
  // built with the path Root\SubKey\ValueName.
  EXPECT_EQ(kErrInvalidArg,
            Run(AddRegister("HKLM", SubKey("r"), "v", "REG_SZ", "x"), &text));
  EXPECT_EQ(L"Write HKLM\\" + WideSubKey("r") + L"\\v", text) << "Describe works";
  // A subkey that starts with a backslash fails with kErrGeneral rather than kErrInvalidArg,
  // matching the registry layer's own test.
  EXPECT_EQ(kErrGeneral, Run(AddRegister("HKEY_CURRENT_USER", "\\" + SubKey("r"), "v", "REG_SZ", "x")));
  EXPECT_EQ(kErrInvalidArg, Run(AddRegister("HKEY_CURRENT_USER", SubKey("r"), "v", "REG_SZ", "")));
  // An element without ValueName, ValueType and ValueData answers kErrNoAttribute.
  EXPECT_EQ(kErrNoAttribute, Run("<AddRegister Root=\"HKEY_CURRENT_USER\" SubKey=\"x\"/>"));
  // None of the refused elements may have created the key r.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, WideSubKey("r")));
}

TEST_F(RegistryKindTest, Key64ChoosesTheViewOn64BitWindows) {
  // split is true on 64-bit Windows, where HKLM has separate 32- and 64-bit views; without it the
  // test expects the key to show through both view flags.
  const bool split = test_env::InWin64Prefix();
  for (const char* key64 : {"false", "true"}) {
    SCOPED_TRACE(key64);
    const std::string extra = std::string(" Key64=\"") + key64 + "\"";
    ASSERT_EQ(kOk, Run(AddRegister("HKEY_LOCAL_MACHINE", SubKey(key64), "v", "REG_SZ", "x",
                                   extra.c_str())));
    const std::wstring path = WideSubKey(key64);
    const bool in64 = std::string(key64) == "true";
    // With split, Key64 "false" must land only in the 32-bit view and "true" only in the 64-bit
    // view; for "true" that means in32 false and in64 true.
    EXPECT_EQ(!split || !in64, KeyExists(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY));
    EXPECT_EQ(!split || in64, KeyExists(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY));
  }
}

TEST_F(RegistryKindTest, Os64IsSkippedOn32BitWindows) {
  ASSERT_EQ(kOk, Run(AddRegister("HKEY_CURRENT_USER", SubKey("os"), "v", "REG_SZ", "x",
                                 " os=\"os64\"")));
  // On 32-bit Windows an os64 element answers kOk but writes nothing; on 64-bit Windows it writes
  // as usual.
  EXPECT_EQ(test_env::InWin64Prefix(), KeyExists(HKEY_CURRENT_USER, WideSubKey("os")));
}

TEST_F(RegistryKindTest, DelRegisterValuesAndTrees) {
  // Deeper keys come before t itself, since AddRegister creates every missing key on its path.
  // Each key gets two values so that deleting one value can be told apart from deleting the key.
  for (const char* tail : {"t\\a\\b", "t\\a\\c\\d", "t\\e", "t"}) {
    ASSERT_EQ(kOk, Run(AddRegister("HKEY_CURRENT_USER", SubKey(tail), "v", "REG_SZ", "x")));
    ASSERT_EQ(kOk, Run(AddRegister("HKEY_CURRENT_USER", SubKey(tail), "w", "REG_SZ", "y")));
  }
  const std::string del = "<DelRegister Root=\"HKEY_CURRENT_USER\" SubKey=\"" + SubKey("t") + "\"";
  DWORD type;
  std::vector<BYTE> bytes;
  // Deleting v must leave w in place; deleting v again answers 2 because it is gone.
  EXPECT_EQ(kOk, Run(del + " ValueName=\"v\"/>"));
  EXPECT_FALSE(RawValue(HKEY_CURRENT_USER, WideSubKey("t"), L"v", &type, &bytes));
  EXPECT_TRUE(RawValue(HKEY_CURRENT_USER, WideSubKey("t"), L"w", &type, &bytes));
  EXPECT_EQ(2u, Run(del + " ValueName=\"v\"/>"));

  // An empty ValueName deletes t together with its subkeys a, a\b, a\c\d and e.
  EXPECT_EQ(kOk, Run(del + " ValueName=\"\"/>"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, WideSubKey("t")));
  // By now t is gone, so the element without a ValueName also answers 2.
  EXPECT_EQ(2u, Run(del + "/>"));
}

// A .reg file in a directory whose name holds a space, imported by the
// editor of the bitness the attributes choose.
class RunRegFileTest : public RegistryKindTest {
 protected:
  std::wstring WriteRegFile(const char* tail) {
    // An existing directory is fine, since the result is not checked. The space in the name checks
    // that the path reaches the editor whole.
    const std::wstring dir = temp_ / L"Reg Files 1.0";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    // The tail appears in both the file name and the key, so each case imports into a key of its
    // own.
    const std::wstring file = dir + L"\\import " + std::wstring(tail, tail + strlen(tail)) + L".reg";
    const std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + SubKey(tail) +
                             "]\r\n\"Imported\"=\"yes\"\r\n";
    EXPECT_TRUE(WriteFileBytes(file, text));
    return file;
  }
  // Where the import landed: 32, 64, both or none.
  std::string Landed(const char* tail) {
    const std::wstring path = WideSubKey(tail);
    const bool in32 = KeyExists(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY);
    const bool in64 = KeyExists(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY);
    // On 32-bit Windows both lookups reach the one view, so a successful import reads "both"
    // there.
    if (in32 && in64) return "both";
    return in32 ? "32" : in64 ? "64" : "none";
  }
};

TEST_F(RunRegFileTest, WithoutOsOnlyOn32BitWindows) {
  const std::wstring file = WriteRegFile("plain");
  ASSERT_EQ(kOk, Run("<RunRegFile Src=\"" + ToUtf8(file) + "\"/>"));
  // Without an os attribute the import runs only on 32-bit Windows; on 64-bit Windows the action
  // still answers kOk, but nothing lands.
  EXPECT_EQ(test_env::InWin64Prefix() ? "none" : "both", Landed("plain"));
}

TEST_F(RunRegFileTest, Os64ChoosesTheEditorByKey64) {
  struct Case {
    const char* tail;
    const char* key64;
    const char* win64;
  };
  // With os64, Key64 picks the editor and so the view: "false" must land only in the 32-bit view
  // and "true" only in the 64-bit view. On 32-bit Windows os64 skips the action, so nothing lands.
  for (const Case& c : {Case{"ed32", "false", "32"}, Case{"ed64", "true", "64"}}) {
    SCOPED_TRACE(c.tail);
    const std::wstring file = WriteRegFile(c.tail);
    ASSERT_EQ(kOk, Run("<RunRegFile Src=\"" + ToUtf8(file) + "\" os=\"os64\" Key64=\"" + c.key64 +
                       "\"/>"));
    EXPECT_EQ(test_env::InWin64Prefix() ? c.win64 : "none", Landed(c.tail));
  }
}

// A RunRegFile that notes how the file system looked to it when the editor
// would start, and starts nothing.
class CObservedRunRegFile : public CRunRegFileAction {
 public:
  using CRunRegFileAction::CRunRegFileAction;
  // Mutable because StartImport is const; starts counts the calls.
  mutable int starts = 0;
  mutable bool startedWithRedirectionOff = false;

 protected:
  // Runs where the editor would start; returning kOk without starting anything lets Execute finish
  // as after a real start.
  ResultCode StartImport(const wchar_t*, bool) const override {
    ++starts;
    startedWithRedirectionOff = FileSystemRedirectionIsOff();
    return kOk;
  }
};

// The kind keeps redirection off, but the shell that starts the editor must
// not run so: DLLs load through redirection. The editors' paths lie outside
// System32 and need no switch.
TEST_F(RunRegFileTest, TheEditorStartsWithRedirectionOn) {
  if (!test_env::InWin64Prefix()) GTEST_SKIP() << "only 64-bit Windows redirects";
  // C:\x.reg need not exist, because StartImport is replaced.
  ActionScript script("<RunRegFile Src=\"C:\\x.reg\" os=\"os64\"/>", kDescriptions);
  ASSERT_TRUE(script.IsLoaded());
  {
    // Creating the action turns redirection off, as the next line asserts, and it stays off for
    // the action's whole life.
    CObservedRunRegFile action(script.Action(0));
    ASSERT_TRUE(FileSystemRedirectionIsOff());
    ASSERT_EQ(kOk, action.Execute(nullptr));
    EXPECT_EQ(1, action.starts);
    EXPECT_FALSE(action.startedWithRedirectionOff);
    EXPECT_TRUE(FileSystemRedirectionIsOff()) << "off again once the editor is started";
  }
  // Leaving the block destroys the action, which must turn redirection back on.
  EXPECT_FALSE(FileSystemRedirectionIsOff());
}

// A quiet run tells the shell of changed associations only after an action
// that may have changed them; this is each kind's answer.
TEST(MayChangeAssociations, RegistryUnderClassesImportsRegistrationsAndPrograms) {
  // Classes counts only as a whole key name in any case, including HKEY_USERS\<sid>_CLASSES, so
  // MyClasses does not count. RunRegFile and StartProcess always may change associations. File and
  // DelFile may only when they register or unregister, and KillProcess and DelDir never do.
  const struct {
    const char* element;
    bool expected;
  } kCases[] = {
      {"<AddRegister Root=\"HKEY_CLASSES_ROOT\" SubKey=\".txt\" ValueData=\"x\"/>", true},
      {"<AddRegister Root=\"HKEY_LOCAL_MACHINE\" SubKey=\"SOFTWARE\\Classes\\.txt\" ValueData=\"x\"/>", true},
      {"<AddRegister Root=\"HKEY_USERS\" SubKey=\"S-1-5-21-1_CLASSES\\CLSID\" ValueData=\"x\"/>", true},
      {"<AddRegister Root=\"HKEY_CURRENT_USER\" SubKey=\"Software\\classes\" ValueData=\"x\"/>", true},
      {"<AddRegister Root=\"HKEY_LOCAL_MACHINE\" SubKey=\"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P\" ValueData=\"x\"/>", false},
      {"<AddRegister Root=\"HKEY_LOCAL_MACHINE\" SubKey=\"SOFTWARE\\MyClasses\\x\" ValueData=\"x\"/>", false},
      {"<DelRegister Root=\"HKEY_CURRENT_USER\" SubKey=\"Software\\Classes\\.txt\"/>", true},
      {"<DelRegister Root=\"HKEY_CURRENT_USER\" SubKey=\"Software\\Product\"/>", false},
      {"<RunRegFile Src=\"C:\\a.reg\"/>", true},
      {"<File Src=\"C:\\a.dll\" Dest=\"C:\\b.dll\" Register=\"true\"/>", true},
      {"<File Src=\"C:\\a.dll\" Dest=\"C:\\b.dll\"/>", false},
      {"<DelFile Src=\"C:\\b.dll\" Unregister=\"true\"/>", true},
      {"<DelFile Src=\"C:\\b.dll\"/>", false},
      {"<StartProcess Src=\"C:\\a.exe\"/>", true},
      {"<KillProcess Src=\"a.exe\"/>", false},
      {"<DelDir Src=\"C:\\a\"/>", false},
  };
  CActionFactory factory;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.element);
    // An empty description string is enough, because nothing is described here.
    ActionScript script(c.element, "");
    ASSERT_NE(nullptr, script.Action(0));
    std::unique_ptr<CAction> action(factory.CreateAction(script.Action(0)));
    ASSERT_NE(nullptr, action);
    (void)action->ReadAttributes(1);
    EXPECT_EQ(c.expected, action->MayChangeAssociations());
  }
}

}  // namespace
