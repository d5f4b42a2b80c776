/*
 * Implements fake versions of the six private-namespace functions, handed out together through
 * Functions(). In these fakes, each namespace is a named event whose name joins the test token,
 * the boundary name and the alias. Reset must run first: it sets the token, arms at most one fault
 * for a given number of calls, clears the Record and closes any event left from a raced create.
 * Each fake call updates the shared Record that Seen() exposes, so tests can check counts, names,
 * SIDs and the DACL passed to create.
 */
#include "fake_namespace.h"

#include "base/win/scoped_handle.h"
#include "security_reading.h"

namespace fake_namespace {
namespace {

// What a boundary handle points to; its name goes into every event name built from that boundary.
struct Boundary {
  std::wstring name;
};

std::wstring gToken;
Fault gFault = Fault::kNone;
// How many more matching calls the armed fault will still hit.
int gFaultTimes = 0;
Record gRecord;
// The namespace "another process" made in a raced create.
ScopedHandle gOtherProcessNamespace;

// Answers whether the armed fault hits this call and uses up one strike; with times 2, the first
// two matching calls fail and the third runs normally.
bool Strikes(Fault fault) {
  if (gFault != fault || gFaultTimes == 0) return false;
  --gFaultTimes;
  return true;
}

// The boundary must be a handle returned by CreateBoundary, since it is read as a Boundary here.
std::wstring EventName(LPVOID boundary, LPCWSTR alias) {
  return L"Local\\FakeNamespace_" + gToken + L"_" + static_cast<Boundary*>(boundary)->name + L"_" +
         alias;
}

// Returns "(none)" when no descriptor is given, so the record tells a missing descriptor apart
// from one that was read.
std::string DaclText(LPSECURITY_ATTRIBUTES attributes) {
  if (!attributes || !attributes->lpSecurityDescriptor) return "(none)";
  return security_reading::DaclText(attributes->lpSecurityDescriptor);
}

HANDLE WINAPI CreateBoundary(LPCWSTR name, ULONG flags) {
  // Returns null without setting any last error, so the caller sees whatever error was left from
  // earlier.
  if (Strikes(Fault::kBoundarySilentlyNull)) return nullptr;
  if (!name || flags != 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ++gRecord.boundariesCreated;
  ++gRecord.boundariesLive;
  gRecord.boundaryName = name;
  // Each new boundary starts a fresh SID list, so the record shows only SIDs added after the
  // latest boundary.
  gRecord.boundarySids.clear();
  gRecord.lastBoundary = new Boundary{name};
  return gRecord.lastBoundary;
}

BOOL WINAPI AddSid(HANDLE* boundary, PSID sid) {
  if (Strikes(Fault::kAddSidRefused)) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (!boundary || !*boundary || !::IsValidSid(sid)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  gRecord.boundarySids.push_back(security_reading::SidText(sid));
  return TRUE;
}

VOID WINAPI DeleteBoundary(HANDLE boundary) {
  // Lowering the live count lets tests check that each created boundary was deleted.
  --gRecord.boundariesLive;
  delete static_cast<Boundary*>(boundary);
}

HANDLE WINAPI CreateNamespace(LPSECURITY_ATTRIBUTES attributes, LPVOID boundary, LPCWSTR alias) {
  // The alias is recorded even when a fault makes the call fail.
  gRecord.aliasPrefix = alias;
  if (Strikes(Fault::kCreateDenied)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (Strikes(Fault::kCreateRaced)) {
    // Creates the event under the same name first, as another process would, so a later open by
    // the caller finds it; the handle is kept until the next Reset.
    gOtherProcessNamespace.Reset(
        ::CreateEventW(nullptr, TRUE, FALSE, EventName(boundary, alias).c_str()));
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return nullptr;
  }
  gRecord.createDacl = DaclText(attributes);
  ScopedHandle created(::CreateEventW(attributes, TRUE, FALSE, EventName(boundary, alias).c_str()));
  if (!created) return nullptr;
  // An event that already exists is treated like an existing namespace, so the create fails.
  if (::GetLastError() == ERROR_ALREADY_EXISTS)
    return nullptr;  // the handle's close keeps the code
  ++gRecord.namespacesCreated;
  gRecord.lastNamespace = created.Get();
  return created.Release();
}

HANDLE WINAPI OpenNamespace(LPVOID boundary, LPCWSTR alias) {
  gRecord.aliasPrefix = alias;
  HANDLE opened =
      ::OpenEventW(SYNCHRONIZE | READ_CONTROL, FALSE, EventName(boundary, alias).c_str());
  if (!opened) return nullptr;
  ++gRecord.namespacesOpened;
  gRecord.lastNamespace = opened;
  return opened;
}

BOOLEAN WINAPI CloseNamespace(HANDLE privateNamespace, ULONG flags) {
  ++gRecord.namespacesClosed;
  gRecord.lastCloseFlags = flags;
  return ::CloseHandle(privateNamespace) ? TRUE : FALSE;
}

const NamespaceFunctions kFunctions = {CreateBoundary,  AddSid,        DeleteBoundary,
                                       CreateNamespace, OpenNamespace, CloseNamespace};

}  // namespace

void Reset(const std::wstring& token, Fault fault, int times) {
  gToken = token;
  gFault = fault;
  gFaultTimes = times;
  gRecord = Record();
  gOtherProcessNamespace.Reset();
}

const NamespaceFunctions& Functions() { return kFunctions; }

const Record& Seen() { return gRecord; }

}  // namespace fake_namespace
