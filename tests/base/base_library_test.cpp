/*
 * Tests the base library's per-process shared block and its mutex naming from outside, as other
 * modules and processes see them. Names, offsets and imports are spelled out here independently,
 * so a change in the library's layout or naming fails a test. BaseLibraryWithFake installs
 * fake_namespace's function table through SetNamespaceFunctionsForTesting and reads its Record of
 * calls; RawBlock reads the mapping directly, RunProbe runs a second process and parses its
 * key=value report, and a helper DLL acts as a second module. TearDown returns the library to
 * stopped with no namespace after every test.
 */
#include "base/win/base_library.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/win/object_security.h"
#include "base/win/scoped_handle.h"
#include "fake_namespace.h"
#include "security_reading.h"

namespace {

using fake_namespace::Fault;

// The names every module of the product uses, written out rather than taken
// from the library: modules built apart agree only through them.
constexpr char kIdentifier[] = "D1F14A9F-D7A0-4a22-9EE9-19DC2078C280";
// Boundary name and alias prefix the block stores and the fake records; a mutex name inside a
// private namespace starts with the prefix.
constexpr char kBoundaryName[] = "BOUNDARY_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280";
constexpr char kAliasPrefix[] = "NAMESPACE_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280";

// Offsets of the block's fields, as another module reads them.
constexpr size_t kKernelModuleOffset = 0;
// Handle words are 32 bits, so 4 and 8 follow the module word at 0. Text fields take up to 260
// characters: 12 + 260 = 272 and 272 + 260 = 532, the size OpenProcessSharedBlock copies out.
constexpr size_t kBoundaryOffset = 4;
constexpr size_t kNamespaceOffset = 8;
constexpr size_t kBoundaryNameOffset = 12;
constexpr size_t kAliasPrefixOffset = 272;
constexpr size_t kCopiedBytes = 532;

constexpr DWORD kPatience = 30000;

// The process id is part of the name, so each process gets its own block and mutex.
std::string BlockName(DWORD processId) {
  return std::string("Local\\BrannicV2_MapFile_") + kIdentifier + "_" + std::to_string(processId);
}

std::string BlockMutexName(DWORD processId) {
  return std::string("Local\\BrannicV2_Mutex_") + kIdentifier + "_" + std::to_string(processId);
}

// The namespace form is the alias prefix, a backslash, "Mutex" and the name; without a namespace
// the same "Mutex" name goes under Global.
std::string NamespaceMutexName(const std::string& name) {
  return std::string(kAliasPrefix) + "\\Mutex" + name;
}

std::string GlobalMutexName(const std::string& name) { return "Global\\Mutex" + name; }

// Widens byte by byte, which holds only for ASCII text such as these names.
std::wstring Widened(const char* text) { return std::wstring(text, text + std::strlen(text)); }

// Whether this system has what a private namespace needs (Windows Vista and
// later do; Wine 8 has CreateBoundaryDescriptorW alone).
bool SystemHasNamespaceFunctions() {
  // Each function is looked up by name, so a missing one is detected instead of failing the load;
  // one absent function counts as no namespace support.
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  for (const char* name :
       {"CreateBoundaryDescriptorW", "AddSIDToBoundaryDescriptor", "DeleteBoundaryDescriptor",
        "CreatePrivateNamespaceW", "OpenPrivateNamespaceW", "ClosePrivateNamespace"}) {
    if (!::GetProcAddress(kernel, name)) return false;
  }
  return true;
}

// The name this system gives the mutex `name`.
std::string SystemMutexName(const std::string& name) {
  // The name Make should give on this system when the library runs with the real functions.
  return SystemHasNamespaceFunctions() ? NamespaceMutexName(name) : GlobalMutexName(name);
}

struct MadeName {
  ResultCode result;
  std::string name;
};

// Uses a 512-byte buffer; name is the text up to the first zero, empty when nothing was written.
MadeName Make(const std::string& name) {
  char out[512] = {};
  const ResultCode result = MakeMutexName(name.c_str(), out, sizeof out);
  return {result, out};
}

// Keeps the low 32 bits of a handle, the width of the block's handle words.
uint32_t Word(const void* handle) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

// This process's block as another module finds it: by its name, its fields
// read at their offsets.
class RawBlock {
 public:
  // Opens read-only by name, as another module would, and maps the first 1024 bytes, more than the
  // 532 compared; false when either step fails.
  bool Open() {
    mapping_.Reset(
        ::OpenFileMappingA(FILE_MAP_READ, FALSE, BlockName(::GetCurrentProcessId()).c_str()));
    if (mapping_) view_.Reset(::MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, 1024));
    return view_.IsValid();
  }
  const BYTE* Bytes() const { return static_cast<const BYTE*>(view_.Get()); }
  uint32_t Word(size_t offset) const {
    uint32_t value = 0;
    std::memcpy(&value, Bytes() + offset, sizeof value);
    return value;
  }
  // Reads at most 260 characters, stopping at the first zero.
  std::string Text(size_t offset) const {
    const char* text = reinterpret_cast<const char*>(Bytes() + offset);
    return std::string(text, strnlen(text, 260));
  }

 private:
  ScopedHandle mapping_;
  ScopedMappedView view_;
};

// Casts through void* to turn the FARPROC into the wanted function type; null when the module
// lacks the export.
template <typename Function>
Function ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Helpers sit in a helpers folder beside the test executable.
std::wstring HelperPath(const wchar_t* file) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L'\\')) + L"\\helpers\\" + file;
}

// What the probe, a second process with the library, reported.
struct ProbeReport {
  // True only when the probe started and exited within kPatience; values then holds each key=value
  // line, a later key overwriting an earlier one.
  bool ran = false;
  DWORD exitCode = 0;
  std::map<std::string, std::string> values;
};

ProbeReport RunProbe(const std::string& name, const std::wstring& token = L"") {
  ProbeReport report;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  ScopedHandle readEnd, writeEnd;
  // Both ends are created inheritable, then the read end is made non-inheritable so only the write
  // end reaches the probe.
  if (!::CreatePipe(readEnd.Receive(), writeEnd.Receive(), &inheritable, 0)) return report;
  ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);

  const std::wstring program = HelperPath(L"base_library_probe.exe");
  // The quoted probe path, the mutex name and, when given, the fake's token.
  std::wstring line = L"\"" + program + L"\" " + Widened(name.c_str());
  if (!token.empty()) line += L" " + token;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd.Get();
  startup.hStdError = writeEnd.Get();
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &started))
    return report;
  const ScopedHandle process(started.hProcess);
  const ScopedHandle thread(started.hThread);
  // Closing the parent's write end lets ReadFile below reach end of file once the probe's copy has
  // gone with it.
  writeEnd.Reset();
  // The report is a few lines: it fits in the pipe while the probe runs.
  if (::WaitForSingleObject(process.Get(), kPatience) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.Get(), 1);
    // A probe still running after kPatience is killed and reported as not run.
    return report;
  }
  ::GetExitCodeProcess(process.Get(), &report.exitCode);
  std::string output;
  char buffer[512];
  DWORD read = 0;
  while (::ReadFile(readEnd.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
    output.append(buffer, read);
  // Splits on newlines and drops a trailing carriage return; lines without '=' are ignored.
  // Example: "created=1\r\n" gives values["created"] == "1".
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string entry = output.substr(start, end - start);
    if (!entry.empty() && entry.back() == '\r') entry.pop_back();
    const size_t equals = entry.find('=');
    if (equals != std::string::npos)
      report.values[entry.substr(0, equals)] = entry.substr(equals + 1);
    start = end + 1;
  }
  report.ran = true;
  return report;
}

// Whether a thread other than the caller can take the block's mutex now.
bool BlockMutexIsFree() {
  bool free = false;
  // A mutex belongs to a thread and its owner may take it again, so only another thread can tell
  // whether the test's own thread still holds it.
  std::thread other([&free] {
    const ScopedHandle mutex(
        ::OpenMutexA(SYNCHRONIZE, FALSE, BlockMutexName(::GetCurrentProcessId()).c_str()));
    if (!mutex) return;
    const DWORD wait = ::WaitForSingleObject(mutex.Get(), 0);
    // A wait on an abandoned mutex also acquires it, so it counts as free; either way it is
    // released again at once.
    free = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (free) ::ReleaseMutex(mutex.Get());
  });
  other.join();
  return free;
}

// The functions a module imports, by name.
std::vector<std::string> ImportedFunctions(HMODULE module) {
  std::vector<std::string> names;
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // Reads the 32-bit header layout.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module without an import directory gives an empty list.
  if (!imports.VirtualAddress) return names;
  for (const auto* dll =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       dll->Name; ++dll) {
    // The lookup table, not the address table the loader has overwritten.
    if (!dll->OriginalFirstThunk) continue;
    for (const auto* entry =
             reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + dll->OriginalFirstThunk);
         entry->u1.AddressOfData; ++entry) {
      // Imports by ordinal carry no name and are skipped.
      if (IMAGE_SNAP_BY_ORDINAL32(entry->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + entry->u1.AddressOfData);
      names.push_back(reinterpret_cast<const char*>(byName->Name));
    }
  }
  return names;
}

// The block outlives every test: each one leaves the library stopped and the
// block without a namespace, as the process found them.
class BaseLibrary : public testing::Test {
 protected:
  void TearDown() override {
    // StopBaseLibrary returns 0 while it undid a start, so looping until it returns anything else
    // undoes every start a test left.
    while (StopBaseLibrary() == 0) {
    }
    (void)CloseObjectNamespace();
    // Restores the real functions for the next test.
    SetNamespaceFunctionsForTesting(nullptr);
  }
};

// With the stand-in namespace functions.
class BaseLibraryWithFake : public BaseLibrary {
 protected:
  void SetUp() override { UseFake(Fault::kNone); }

  void UseFake(Fault fault, int times = 1) {
    // The counter makes each reset's token unique within the process; tests pass the same token to
    // the probe through RunProbe.
    static int tokens = 0;
    token_ = L"T" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++tokens);
    fake_namespace::Reset(token_, fault, times);
    SetNamespaceFunctionsForTesting(&fake_namespace::Functions());
  }

  static const fake_namespace::Record& Seen() { return fake_namespace::Seen(); }

  std::wstring token_;
};

TEST_F(BaseLibrary, StartsAndStopsAreCounted) {
  struct Case {
    const char* what;
    const char* calls;  // 's' a start, 't' a stop
    std::vector<int32_t> stops;
  };
  // A stop returns 0 while it undoes a start and -1 with none left. Example: "tstt" gives -1
  // (nothing started), 0 (undoes the start), -1; "ssttt" gives 0, 0, -1.
  const Case cases[] = {
      {"a stop without a start changes nothing", "tstt", {-1, 0, -1}},
      {"two starts and one stop leave it started", "ssttt", {0, 0, -1}},
      {"starts and stops in turn", "ststt", {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> stops;
    for (const char* call = c.calls; *call; ++call) {
      if (*call == 's')
        EXPECT_EQ(kOk, StartBaseLibrary());
      else
        stops.push_back(StopBaseLibrary());
    }
    EXPECT_EQ(c.stops, stops);
  }
}

TEST(ProcessObjectNames, CarryTheProcessId) {
  struct Case {
    const char* what;
    uint32_t processId;
    const char* mutex;
    const char* block;
  };
  // Expected names are spelled out in full; 0xFFFFFFFC read as a signed 32-bit number is -4, hence
  // the "_-4" suffix.
  const Case cases[] = {
      {"process 1234", 1234, "Local\\BrannicV2_Mutex_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280_1234",
       "Local\\BrannicV2_MapFile_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280_1234"},
      {"process 4", 4, "Local\\BrannicV2_Mutex_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280_4",
       "Local\\BrannicV2_MapFile_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280_4"},
      // Signed, as every module formats it.
      {"an id past 2^31", 0xFFFFFFFCu,
       "Local\\BrannicV2_Mutex_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280_-4",
       "Local\\BrannicV2_MapFile_D1F14A9F-D7A0-4a22-9EE9-19DC2078C280_-4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessObjectNames names;
    ASSERT_EQ(kOk, MakeProcessObjectNames(c.processId, &names));
    EXPECT_STREQ(c.mutex, names.mutex);
    EXPECT_STREQ(c.block, names.block);
  }
}

TEST_F(BaseLibrary, ProcessObjectsOutliveTheLibrary) {
  (void)StartBaseLibrary();
  // One start and one stop bring the count to zero, yet the mutex and the mapping must stay open
  // by name.
  ASSERT_EQ(0, StopBaseLibrary());
  const DWORD self = ::GetCurrentProcessId();
  const ScopedHandle mutex(::OpenMutexA(SYNCHRONIZE, FALSE, BlockMutexName(self).c_str()));
  EXPECT_TRUE(mutex) << "other modules of the process must still find it";
  const ScopedHandle block(::OpenFileMappingA(FILE_MAP_READ, FALSE, BlockName(self).c_str()));
  EXPECT_TRUE(block);
}

TEST_F(BaseLibrary, BlockMutexIsFreeAfterEveryOperation) {
  struct Case {
    const char* what;
    void (*operation)();
  };
  // Cases run in order on shared state: the block is opened after the start, and the stop comes
  // last so the list leaves nothing started.
  const Case cases[] = {
      {"start", [] { (void)StartBaseLibrary(); }},
      {"open the block", [] { (void)OpenProcessSharedBlock(nullptr); }},
      {"make a mutex name", [] { (void)Make("Setup"); }},
      {"close the namespace", [] { (void)CloseObjectNamespace(); }},
      {"stop", [] { (void)StopBaseLibrary(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.operation();
    // Checked from another thread, so a mutex this thread left held shows as taken.
    EXPECT_TRUE(BlockMutexIsFree());
  }
}

TEST_F(BaseLibraryWithFake, FieldsSitAtTheirOffsets) {
  (void)StartBaseLibrary();
  RawBlock block;
  ASSERT_TRUE(block.Open());
  // The module word is kernel32's handle cut to 32 bits; the boundary and namespace words must
  // equal the fake's last handles, not merely be nonzero.
  EXPECT_EQ(Word(::GetModuleHandleW(L"kernel32.dll")), block.Word(kKernelModuleOffset));
  EXPECT_NE(0u, block.Word(kBoundaryOffset));
  EXPECT_EQ(Word(Seen().lastBoundary), block.Word(kBoundaryOffset));
  EXPECT_NE(0u, block.Word(kNamespaceOffset));
  EXPECT_EQ(Word(Seen().lastNamespace), block.Word(kNamespaceOffset));
  EXPECT_EQ(kBoundaryName, block.Text(kBoundaryNameOffset));
  EXPECT_EQ(kAliasPrefix, block.Text(kAliasPrefixOffset));

  SharedBlockFields copy;
  // The 0xCC fill makes any byte the copy leaves unwritten differ from the block.
  std::memset(&copy, 0xCC, sizeof copy);
  ASSERT_EQ(kOk, OpenProcessSharedBlock(&copy));
  EXPECT_EQ(kCopiedBytes, sizeof copy);
  EXPECT_EQ(0, std::memcmp(&copy, block.Bytes(), kCopiedBytes));
  EXPECT_EQ(1, Seen().boundariesCreated) << "a second opening finds the namespace in the block";
  EXPECT_EQ(1, Seen().namespacesCreated);
}

TEST_F(BaseLibrary, BlockTellsWhetherTheSystemHasANamespace) {
  (void)StartBaseLibrary();
  RawBlock block;
  ASSERT_TRUE(block.Open());
  EXPECT_EQ(Word(::GetModuleHandleW(L"kernel32.dll")), block.Word(kKernelModuleOffset));
  EXPECT_EQ(kBoundaryName, block.Text(kBoundaryNameOffset));
  EXPECT_EQ(kAliasPrefix, block.Text(kAliasPrefixOffset));
  const bool has = SystemHasNamespaceFunctions();
  // Runs with the real functions: both handle words are set exactly when the system has every
  // namespace function.
  EXPECT_EQ(has, block.Word(kBoundaryOffset) != 0);
  EXPECT_EQ(has, block.Word(kNamespaceOffset) != 0);
}

TEST_F(BaseLibraryWithFake, TwoStartsAndOneStopLeaveTheNamespaceOpen) {
  (void)StartBaseLibrary();
  (void)StartBaseLibrary();
  // The first stop leaves one start, so nothing is closed yet.
  ASSERT_EQ(0, StopBaseLibrary());
  RawBlock block;
  ASSERT_TRUE(block.Open());
  EXPECT_EQ(1, Seen().namespacesCreated);
  EXPECT_EQ(0, Seen().namespacesClosed);
  // The namespace word is the handle the fake created.
  EXPECT_EQ(Word(Seen().lastNamespace), block.Word(kNamespaceOffset));

  ASSERT_EQ(0, StopBaseLibrary());
  EXPECT_EQ(1, Seen().namespacesClosed);
  EXPECT_EQ(0u, Seen().lastCloseFlags) << "closed for this process, not destroyed for others";
  EXPECT_EQ(0, Seen().boundariesLive);
  // After the last stop the block stays mapped, but its handle words are zeroed.
  EXPECT_EQ(0u, block.Word(kBoundaryOffset));
  EXPECT_EQ(0u, block.Word(kNamespaceOffset));
}

TEST_F(BaseLibraryWithFake, NamespaceIsOpenToEveryProcessAndLabelledLow) {
  (void)StartBaseLibrary();
  ASSERT_EQ(1, Seen().namespacesCreated);
  EXPECT_EQ(Widened(kBoundaryName), Seen().boundaryName);
  EXPECT_EQ(Widened(kAliasPrefix), Seen().aliasPrefix);
  // Boundary identifiers and the creation DACL must match the open-access forms security_reading
  // builds; the label must be one mandatory-label ACE with no-write-up and the SID below.
  EXPECT_EQ(security_reading::OpenAccessSids(), Seen().boundarySids);
  EXPECT_EQ(security_reading::OpenAccessDacl(), Seen().createDacl);

  std::vector<security_reading::Entry> label;
  ASSERT_TRUE(security_reading::ReadLabel(Seen().lastNamespace, &label));
  ASSERT_EQ(1u, label.size());
  EXPECT_EQ(SYSTEM_MANDATORY_LABEL_ACE_TYPE, label[0].type);
  EXPECT_EQ(static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP), label[0].mask);
  EXPECT_EQ("S-1-16-4096", label[0].sid);
}

TEST_F(BaseLibraryWithFake, SecondModuleFindsTheNamespaceAndCreatesNothing) {
  // The helper DLL keeps its own start count, as the expectation below shows, and is handed the
  // same fake table.
  const ScopedLibrary module(::LoadLibraryW(HelperPath(L"base_library_module.dll").c_str()));
  ASSERT_TRUE(module);
  using UseFn = void (*)(const NamespaceFunctions*);
  using StartFn = ResultCode (*)();
  using StopFn = int32_t (*)();
  using MakeNameFn = ResultCode (*)(const char*, char*, size_t);
  const auto use = ExportOf<UseFn>(module.Get(), "ModuleUseNamespaceFunctions");
  const auto start = ExportOf<StartFn>(module.Get(), "ModuleStart");
  const auto stop = ExportOf<StopFn>(module.Get(), "ModuleStop");
  const auto makeName = ExportOf<MakeNameFn>(module.Get(), "ModuleMakeMutexName");
  ASSERT_TRUE(use && start && stop && makeName);
  use(&fake_namespace::Functions());

  (void)StartBaseLibrary();
  ASSERT_EQ(1, Seen().namespacesCreated);
  EXPECT_EQ(kBaseLibraryNotStarted, stop()) << "each module counts its own starts";

  EXPECT_EQ(kOk, start());
  char moduleName[512] = {};
  EXPECT_EQ(kOk, makeName("Setup", moduleName, sizeof moduleName));
  // The module's start and its name find the namespace through the block: no new boundary or
  // namespace, and no open either.
  EXPECT_EQ(1, Seen().boundariesCreated);
  EXPECT_EQ(1, Seen().namespacesCreated);
  EXPECT_EQ(0, Seen().namespacesOpened);
  EXPECT_EQ(NamespaceMutexName("Setup"), moduleName);
  EXPECT_EQ(Make("Setup").name, moduleName);

  EXPECT_EQ(0, stop());
  // Clears the module's table before the ScopedLibrary unloads it.
  use(nullptr);
}

TEST_F(BaseLibraryWithFake, SecondProcessOpensTheNamespaceOfTheFirst) {
  (void)StartBaseLibrary();
  ASSERT_EQ(1, Seen().namespacesCreated);
  // The probe gets this test's fake token and reports its result code, whether it created or
  // opened a namespace, and the name it made.
  ProbeReport probe = RunProbe("Setup", token_);
  ASSERT_TRUE(probe.ran);
  EXPECT_EQ(0u, probe.exitCode);
  EXPECT_EQ("00000000", probe.values["result"]);
  EXPECT_EQ("0", probe.values["created"]);
  EXPECT_EQ("1", probe.values["opened"]);
  EXPECT_EQ(Make("Setup").name, probe.values["name"]);

  // Once this process has let its namespace go, the next process makes its own.
  ASSERT_EQ(0, StopBaseLibrary());
  // With this process's namespace closed, the probe creates one instead of opening it.
  probe = RunProbe("Setup", token_);
  ASSERT_TRUE(probe.ran);
  EXPECT_EQ("1", probe.values["created"]);
  EXPECT_EQ("0", probe.values["opened"]);
}

TEST_F(BaseLibraryWithFake, CreateRacingAnotherProcessEndsInItsNamespace) {
  // kCreateRaced makes creation fail as if another process had just made the namespace; the
  // library must then open it, and names still use the namespace.
  UseFake(Fault::kCreateRaced);
  EXPECT_EQ(kOk, OpenProcessSharedBlock(nullptr));
  EXPECT_EQ(0, Seen().namespacesCreated);
  EXPECT_EQ(1, Seen().namespacesOpened);
  EXPECT_EQ(NamespaceMutexName("Setup"), Make("Setup").name);
}

TEST_F(BaseLibraryWithFake, SetUpThatFailedAtStartIsTriedAgain) {
  // The fault hits only the first creation, during the start; the later Make must try again and
  // succeed.
  UseFake(Fault::kCreateDenied, 1);
  (void)StartBaseLibrary();
  EXPECT_EQ(0, Seen().namespacesCreated);
  const MadeName made = Make("Setup");
  EXPECT_EQ(kOk, made.result);
  EXPECT_EQ(NamespaceMutexName("Setup"), made.name);
  EXPECT_EQ(1, Seen().namespacesCreated);
}

// Names must still be made, or the single-instance guard would take every
// start for a second instance.
TEST_F(BaseLibraryWithFake, FailedSetUpLeavesNoHandlesAndNamesGlobally) {
  struct Case {
    const char* what;
    Fault fault;
    void (*breakTable)(NamespaceFunctions*);
    ResultCode expected;
  };
  const Case cases[] = {
      {"no CreateBoundaryDescriptor", Fault::kNone,
       [](NamespaceFunctions* f) { f->createBoundaryDescriptor = nullptr; }, ERROR_PROC_NOT_FOUND},
      {"no AddSIDToBoundaryDescriptor", Fault::kNone,
       [](NamespaceFunctions* f) { f->addSidToBoundaryDescriptor = nullptr; },
       ERROR_PROC_NOT_FOUND},
      {"no DeleteBoundaryDescriptor", Fault::kNone,
       [](NamespaceFunctions* f) { f->deleteBoundaryDescriptor = nullptr; }, ERROR_PROC_NOT_FOUND},
      {"no CreatePrivateNamespace", Fault::kNone,
       [](NamespaceFunctions* f) { f->createPrivateNamespace = nullptr; }, ERROR_PROC_NOT_FOUND},
      {"no OpenPrivateNamespace", Fault::kNone,
       [](NamespaceFunctions* f) { f->openPrivateNamespace = nullptr; }, ERROR_PROC_NOT_FOUND},
      {"a boundary answered null without an error", Fault::kBoundarySilentlyNull,
       [](NamespaceFunctions*) {}, kErrGeneral},
      {"identifiers refused", Fault::kAddSidRefused, [](NamespaceFunctions*) {},
       ERROR_NOT_ENOUGH_MEMORY},
      {"creation denied", Fault::kCreateDenied, [](NamespaceFunctions*) {}, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 100 faults outlast any retry within a case. Each case breaks one table entry or injects one
    // fault and expects that error from the open, no live boundary, zeroed handle words, and still
    // a Global name from Make.
    UseFake(c.fault, 100);
    NamespaceFunctions table = fake_namespace::Functions();
    c.breakTable(&table);
    // The table is local; it is unset at the end of the case before it goes out of scope.
    SetNamespaceFunctionsForTesting(&table);

    EXPECT_EQ(c.expected, OpenProcessSharedBlock(nullptr));
    EXPECT_EQ(0, Seen().boundariesLive);
    RawBlock block;
    ASSERT_TRUE(block.Open());
    EXPECT_EQ(0u, block.Word(kBoundaryOffset));
    EXPECT_EQ(0u, block.Word(kNamespaceOffset));

    const MadeName made = Make("Setup");
    EXPECT_EQ(kOk, made.result);
    EXPECT_EQ(GlobalMutexName("Setup"), made.name);
    EXPECT_EQ(0, Seen().boundariesLive);
    SetNamespaceFunctionsForTesting(nullptr);
  }
}

// As the single-instance guard uses it: one process creates the mutex under
// the name made, open to every process and labelled low; another process
// that makes the same name sees it while it exists.
TEST_F(BaseLibrary, MutexNameDenotesOneMutexAcrossProcesses) {
  (void)StartBaseLibrary();
  // The process id keeps the name apart from other runs.
  const std::string name = "BaseLibraryTest_" + std::to_string(::GetCurrentProcessId());
  const MadeName made = Make(name);
  ASSERT_EQ(kOk, made.result);
  EXPECT_EQ(SystemMutexName(name), made.name);

  SECURITY_DESCRIPTOR descriptor;
  ScopedHeapBlock<ACL> acl;
  // Creates the mutex as the single-instance guard does: with the open-access DACL and then the
  // low label.
  ASSERT_TRUE(BuildOpenAccessDescriptor(&descriptor, &acl));
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
  ScopedHandle mutex(::CreateMutexA(&attributes, FALSE, made.name.c_str()));
  ASSERT_TRUE(mutex) << ::GetLastError();
  EXPECT_TRUE(ApplyLowIntegrityLabel(mutex.Get()));

  // The probe makes the same name and tries to open the mutex, reporting "open" or "missing".
  ProbeReport probe = RunProbe(name);
  ASSERT_TRUE(probe.ran);
  EXPECT_EQ(0u, probe.exitCode);
  EXPECT_EQ("00000000", probe.values["result"]);
  EXPECT_EQ(made.name, probe.values["name"]);
  EXPECT_EQ("open", probe.values["mutex"]);

  // Closing the only handle destroys the mutex, so the next probe must find it missing.
  mutex.Reset();
  probe = RunProbe(name);
  ASSERT_TRUE(probe.ran);
  EXPECT_EQ("missing", probe.values["mutex"]) << "the guard lets the next instance run";
}

TEST_F(BaseLibrary, MutexNameIsCutAtTheCapacity) {
  (void)StartBaseLibrary();
  const std::string full = SystemMutexName("Setup");
  // Ten bytes hold nine characters and the terminator; the cut name still returns kOk.
  char out[10];
  ASSERT_EQ(kOk, MakeMutexName("Setup", out, sizeof out));
  EXPECT_EQ(full.substr(0, sizeof out - 1), out);
}

TEST(BaseLibraryImports, NamespaceFunctionsAreLookedUpNotImported) {
  // Reads the test executable's own imports; CreateMutexA among them shows the parse worked before
  // any absence is trusted.
  const std::vector<std::string> imports = ImportedFunctions(::GetModuleHandleW(nullptr));
  ASSERT_NE(imports.end(), std::find(imports.begin(), imports.end(), "CreateMutexA"))
      << "the import table was read";
  // None of the namespace functions may be a static import, or the program would fail to load
  // where the system lacks them.
  for (const char* name :
       {"CreateBoundaryDescriptorA", "CreateBoundaryDescriptorW", "AddSIDToBoundaryDescriptor",
        "DeleteBoundaryDescriptor", "CreatePrivateNamespaceA", "CreatePrivateNamespaceW",
        "OpenPrivateNamespaceA", "OpenPrivateNamespaceW", "ClosePrivateNamespace"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(imports.end(), std::find(imports.begin(), imports.end(), name));
  }
}

TEST_F(BaseLibrary, MutexNameRefusesMissingArguments) {
  char out[64];
  struct Case {
    const char* what;
    const char* name;
    char* out;
    size_t capacity;
  };
  // Each case lacks one argument; each must be refused with kErrInvalidArg.
  const Case cases[] = {
      {"no name", nullptr, out, sizeof out},
      {"no output", "Setup", nullptr, sizeof out},
      {"no room", "Setup", out, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kErrInvalidArg, MakeMutexName(c.name, c.out, c.capacity));
  }
}

}  // namespace
