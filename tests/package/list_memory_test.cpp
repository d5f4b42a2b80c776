// The package list when memory runs out. This program replaces operator new
// so that, from a chosen allocation on, every allocation fails; it holds no
// other tests, so that the package tests keep the usual allocator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "package/package_reader.h"
#include "package_test_support.h"

namespace {

// -1: every allocation succeeds.
long gAllocationsLeft = -1;
bool gRefused = false;

void* Allocate(size_t size) {
  if (gAllocationsLeft == 0) {
    gRefused = true;
    return nullptr;
  }
  if (gAllocationsLeft > 0) --gAllocationsLeft;
  return std::malloc(size ? size : 1);
}

}  // namespace

// GCC takes these for the library's operators, whose blocks free() must not
// release; these hand out malloc()'s own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace {

using namespace package_test;

// Memory runs out after `allowed` more allocations, until this goes away.
class MemoryRunsOut {
 public:
  explicit MemoryRunsOut(long allowed) {
    gRefused = false;
    gAllocationsLeft = allowed;
  }
  ~MemoryRunsOut() { gAllocationsLeft = -1; }
  MemoryRunsOut(const MemoryRunsOut&) = delete;
  MemoryRunsOut& operator=(const MemoryRunsOut&) = delete;

  bool Refused() const { return gRefused; }
};

// Short names: a name's conversion then fits the converter's own small
// buffer, and every allocation left is the list's. Enough entries, names
// and directories that each of the list's stores needs more than one block.
std::vector<uint8_t> SmallTree() {
  std::vector<Node> many;
  for (int i = 0; i < 100; ++i) many.push_back(i % 2 ? File("f", "x") : Dir("e", {}));
  return Pack({Dir("P", {File("a", "1"), Dir("m", many), Dir("s", {File("b", "2"), File("c", "")}),
                         Dir("t", {Dir("u", {File("d", "4")})})}),
               File("f", "5")});
}

// Wherever memory runs out while the list is read, the answer is
// kErrNoMemory: no exception leaves the reader, no partial list passes for
// a whole one, and the entries listed before stay usable.
TEST(ReadFileListOutOfMemory, EveryFailedAllocationAnswersNoMemory) {
  const std::vector<uint8_t> package = SmallTree();
  CPackageReader reader;
  reader.Attach(package.data(), static_cast<uint32_t>(package.size()));
  size_t whole;
  {
    PackageEntryList entries;
    ASSERT_EQ(kOk, reader.ReadFileList(&entries));
    whole = entries.size();
  }
  long allowed = 0;
  for (;; ++allowed) {
    SCOPED_TRACE(allowed);
    ASSERT_LT(allowed, 10000) << "the listing never completes";
    PackageEntryList entries;
    ResultCode result;
    bool refused;
    {
      const MemoryRunsOut memory(allowed);
      result = reader.ReadFileList(&entries);
      refused = memory.Refused();
    }
    if (!refused) {
      EXPECT_EQ(kOk, result);
      EXPECT_EQ(whole, entries.size());
      break;
    }
    EXPECT_EQ(kErrNoMemory, result);
    EXPECT_LE(entries.size(), whole);
    for (size_t i = 0; i < entries.size(); ++i) PathOf(entries, i);  // what was listed stays whole
  }
  EXPECT_GT(allowed, 0) << "the listing allocated nothing, so nothing was tried";
}

// A path longer than a string's own small buffer needs memory; without it
// the path is empty and the extraction stops with false.
TEST(PackageEntryListOutOfMemory, PathsAndExtractionAnswerNoMemory) {
  const std::vector<uint8_t> package =
      Pack({Dir("P", {File("a", "1"), Dir("e", {}), Dir("t", {Dir("u", {File("d", "4")})})})});
  CPackageReader reader;
  reader.Attach(package.data(), static_cast<uint32_t>(package.size()));
  PackageEntryList entries;
  ASSERT_EQ(kOk, reader.ReadFileList(&entries));
  ASSERT_EQ(L"\\P\\t\\u\\d", PathOf(entries, 0));
  std::wstring path = L"x";
  ResultCode result;
  {
    const MemoryRunsOut memory(0);
    result = entries.GetPath(entries[0], &path);
  }
  EXPECT_EQ(kErrNoMemory, result);
  EXPECT_TRUE(path.empty());

  const ScratchDir dest;
  const std::wstring destination = dest.Destination();
  for (long allowed = 0;; ++allowed) {
    SCOPED_TRACE(allowed);
    ASSERT_LT(allowed, 10000) << "the extraction never completes";
    bool extracted, refused;
    {
      const MemoryRunsOut memory(allowed);
      extracted = reader.Extract(entries, L"", destination.c_str());
      refused = memory.Refused();
    }
    EXPECT_EQ(!refused, extracted);
    if (!refused) break;
  }
  EXPECT_EQ((std::vector<std::string>{"P/", "P/a", "P/e/", "P/t/", "P/t/u/", "P/t/u/d"}),
            dest.Listing());
}

}  // namespace
