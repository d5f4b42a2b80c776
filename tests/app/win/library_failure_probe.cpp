// Linked with the stub's own definitions of the C++ library's failure
// functions (src/app/win/library_failures.cpp), as the stub is: makes the
// library fail in the way its argument names and reports through its exit
// code how that ended. 0: the failure was caught as std::bad_alloc; 1: it was
// not thrown at all; 2: it returned; an abort ends the process with 3.
#include <cstdint>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

namespace {

// Asks the library's allocator for `count` elements: 0 when it answers with
// std::bad_alloc (or std::bad_array_new_length, one of its kind).
int Allocate(size_t count) {
  std::allocator<uint64_t> allocator;
  try {
    (void)allocator.allocate(count);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// More elements than the allocator allows, but not so many that their
// bytes overflow: the library's own std::bad_alloc.
int AllocatorLimit() { return Allocate(PTRDIFF_MAX / sizeof(uint64_t) + 1); }

// So many elements that their bytes overflow: std::bad_array_new_length.
int ArrayLength() { return Allocate(SIZE_MAX / sizeof(uint64_t) + 1); }

int StringLength() {
  std::wstring text;
  text.reserve(text.max_size() + 1);
  return 2;
}

int Uncaught() {
  throw 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 64;
  const struct {
    const wchar_t* name;
    int (*fail)();
  } kFailures[] = {{L"allocator-limit", AllocatorLimit},
                   {L"array-length", ArrayLength},
                   {L"string-length", StringLength},
                   {L"uncaught", Uncaught}};
  for (const auto& failure : kFailures) {
    if (std::wcscmp(argv[1], failure.name) == 0) return failure.fail();
  }
  return 64;
}
