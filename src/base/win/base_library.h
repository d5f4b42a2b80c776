// The base library's start and stop, and what every module of one process
// that carries the library shares: a small named block per process, guarded
// by a named mutex per process, and through it one private kernel-object
// namespace in which the product's modules name their kernel objects.
//
// Other modules of the product, built apart from this one, read and write
// the block: its layout and the names below are an interface, not a detail.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "base/result_codes.h"

static_assert(sizeof(void*) == 4, "the shared block has the layout of a 32-bit process");

constexpr size_t kSharedBlockNameChars = 260;

// The fields of the shared block; a caller may copy them out.
struct SharedBlockFields {
  HMODULE kernelModule;     // kernel32, through which the namespace functions are found
  HANDLE boundary;          // boundary descriptor; null when none
  HANDLE privateNamespace;  // null when not yet created
  char boundaryName[kSharedBlockNameChars];
  char aliasPrefix[kSharedBlockNameChars];
};

// The per-process block: a named mapping of the page file.
struct ProcessSharedBlock {
  SharedBlockFields fields;
  BYTE unused[492];
};

static_assert(offsetof(SharedBlockFields, kernelModule) == 0, "block layout");
static_assert(offsetof(SharedBlockFields, boundary) == 4, "block layout");
static_assert(offsetof(SharedBlockFields, privateNamespace) == 8, "block layout");
static_assert(offsetof(SharedBlockFields, boundaryName) == 12, "block layout");
static_assert(offsetof(SharedBlockFields, aliasPrefix) == 272, "block layout");
static_assert(sizeof(SharedBlockFields) == 532, "block layout");
static_assert(sizeof(ProcessSharedBlock) == 1024, "block layout");

// The names of one process's mutex and block.
struct ProcessObjectNames {
  char mutex[128];
  char block[128];
};

[[nodiscard]] ResultCode MakeProcessObjectNames(uint32_t processId, ProcessObjectNames* names);

// StopBaseLibrary's answer when the library is not started.
constexpr int32_t kBaseLibraryNotStarted = -1;

// Counts a start of this module; the first one sets up the block and, where
// it can, the namespace. Always answers kOk: a namespace that cannot be set
// up now is tried again by MakeMutexName.
ResultCode StartBaseLibrary();

// Counts a stop; the last one closes the namespace. kBaseLibraryNotStarted,
// with nothing changed, when there was no start to match.
[[nodiscard]] int32_t StopBaseLibrary();

// Opens this process's block, creating it and its mutex when missing, and
// sets up the namespace when the block has none yet. With `copy`, the
// block's fields are copied there on success. A Windows error code when the
// block or the namespace cannot be set up (never 0 for a failure).
[[nodiscard]] ResultCode OpenProcessSharedBlock(SharedBlockFields* copy = nullptr);

// Sets up the namespace named in the block (opens it when another process
// created it) and records its handles there. The caller holds the block's
// mutex. False when the system has no namespace functions or a step failed;
// GetLastError then says why.
[[nodiscard]] bool CreateObjectNamespace(ProcessSharedBlock* block);

// Closes this process's namespace handle (the namespace itself lives on for
// other holders) and deletes the boundary descriptor.
[[nodiscard]] ResultCode CloseObjectNamespace();

// The kernel name of the mutex called `name`: the namespace's alias prefix,
// "\Mutex", then the name. Where no namespace can be made (before Windows
// Vista, or where the system lacks or refuses the namespace functions) the
// prefix is "Global", so that the name still denotes one mutex for every
// process of the machine. Text that does not fit is cut at `capacity`, which
// still names one mutex for one name. A Windows error code when the block
// itself cannot be set up.
[[nodiscard]] ResultCode MakeMutexName(const char* name, char* out, size_t capacity);

// The private-namespace functions of kernel32, looked up by name and never
// imported: the program must start where they are missing.
struct NamespaceFunctions {
  HANDLE(WINAPI* createBoundaryDescriptor)(LPCWSTR name, ULONG flags);
  BOOL(WINAPI* addSidToBoundaryDescriptor)(HANDLE* boundary, PSID sid);
  VOID(WINAPI* deleteBoundaryDescriptor)(HANDLE boundary);
  HANDLE(WINAPI* createPrivateNamespace)
  (LPSECURITY_ATTRIBUTES attributes, LPVOID boundary, LPCWSTR aliasPrefix);
  HANDLE(WINAPI* openPrivateNamespace)(LPVOID boundary, LPCWSTR aliasPrefix);
  BOOLEAN(WINAPI* closePrivateNamespace)(HANDLE privateNamespace, ULONG flags);
};

// Tests stand in for the system's functions: while set, this module uses
// `functions` instead of looking them up; null restores the lookup.
void SetNamespaceFunctionsForTesting(const NamespaceFunctions* functions);
