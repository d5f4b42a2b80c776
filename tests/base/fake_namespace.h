// A stand-in for the system's private-namespace functions, for systems that
// lack them (Wine 8 has none that work).
//
// A namespace is a real named event, named after the test's token, the
// boundary's name and the alias prefix: a second process with the same
// stand-in and token finds what the first created, as it would find a real
// namespace, and the event carries the security the namespace was given.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/win/base_library.h"

namespace fake_namespace {

enum class Fault {
  kNone,
  kBoundarySilentlyNull,  // CreateBoundaryDescriptor: null, last error untouched (Wine 8)
  kAddSidRefused,         // AddSIDToBoundaryDescriptor fails
  kCreateDenied,          // CreatePrivateNamespace: access denied
  kCreateRaced,           // another process creates it between our open and create
};

struct Record {
  int boundariesCreated = 0;
  int boundariesLive = 0;  // created and not yet deleted
  int namespacesCreated = 0;
  int namespacesOpened = 0;
  int namespacesClosed = 0;
  ULONG lastCloseFlags = 0;
  HANDLE lastBoundary = nullptr;
  HANDLE lastNamespace = nullptr;
  std::wstring boundaryName;
  std::wstring aliasPrefix;
  std::vector<std::string> boundarySids;  // string form, in the order added
  std::string createDacl;                 // the descriptor given to create, string form
};

// A fresh stand-in whose namespaces are told apart from other tests' by
// `token`. The fault, if any, strikes `times` times.
void Reset(const std::wstring& token, Fault fault = Fault::kNone, int times = 1);

// The table to hand to SetNamespaceFunctionsForTesting (lives as long as the
// program).
const NamespaceFunctions& Functions();

const Record& Seen();

}  // namespace fake_namespace
