/*
 * Checks ScopedResource's ownership rules with integer traits whose Close records each value in
 * gClosed. Every test can therefore compare the exact order of closes. The fixture's SetUp clears
 * this shared log before each test.
 */
#include "base/scoped_resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> gClosed;

struct FakeTraits {
  using Type = int;
  static Type Invalid() { return -1; }
  static void Close(Type value) { gClosed.push_back(value); }
};

// Two invalid values, as kernel handles have.
struct TwoInvalidTraits {
  using Type = int;
  static Type Invalid() { return 0; }
  // Supplying IsValid makes both 0 and -1 count as empty, so neither is ever closed.
  static bool IsValid(Type value) { return value != 0 && value != -1; }
  static void Close(Type value) { gClosed.push_back(value); }
};

using ScopedFake = ScopedResource<FakeTraits>;

class ScopedResourceTest : public testing::Test {
 protected:
  void SetUp() override { gClosed.clear(); }
};

TEST_F(ScopedResourceTest, ClosesOnceOnEveryPath) {
  {
    ScopedFake a(1);
    ScopedFake b(2);
    b.Reset(3);          // closes 2
    ScopedFake c(std::move(a));
    EXPECT_FALSE(a.IsValid());
    ScopedFake d(4);
    d = std::move(c);    // closes 4, takes 1
    EXPECT_EQ(1, d.Get());
    ScopedFake released(5);
    // Release hands back 5 without closing it, so 5 never appears in gClosed; Receive then writes
    // 6 into the emptied wrapper.
    EXPECT_EQ(5, released.Release());
    *released.Receive() = 6;
  }  // closes 6, 1, 3 (reverse order of construction)
  EXPECT_EQ((std::vector<int>{2, 4, 6, 1, 3}), gClosed);
}

TEST_F(ScopedResourceTest, InvalidValuesAreNeverClosed) {
  {
    ScopedFake empty;
    EXPECT_FALSE(empty);
    ScopedResource<TwoInvalidTraits> zero(0), minusOne(-1), valid(7);
    EXPECT_FALSE(zero);
    EXPECT_FALSE(minusOne);
    EXPECT_TRUE(valid);
  }
  EXPECT_EQ((std::vector<int>{7}), gClosed);
}

}  // namespace
