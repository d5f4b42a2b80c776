/*
 * Tests CPropertyBag, a fixed-capacity buffer of entries. Each entry is a 2-byte little-endian id,
 * a 4-byte little-endian length and the value bytes, so six bytes of header per entry. Setting an
 * existing id appends a new entry and drops the old one, null data removes an entry, and GetValue
 * answers the copied length or an error code.
 */
#include "engine/property_bag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Layout(const CPropertyBag& bag) {
  return std::vector<uint8_t>(bag.Bytes(), bag.Bytes() + bag.UsedLength());
}

TEST(PropertyBag, EntriesAreLaidOutInTheOrderTheyWereSet) {
  CPropertyBag bag(64);
  const uint32_t address = 0x11223344;
  ASSERT_EQ(kOk, bag.SetValue(20, &address, sizeof address));
  ASSERT_EQ(kOk, bag.SetValue(0x0102, "ab", 2));
  ASSERT_EQ(kOk, bag.SetValue(7, "", 0));
  // Id 0x0102 shows the byte order: it is stored as 2, then 1.
  EXPECT_EQ((std::vector<uint8_t>{20, 0, 4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11,  //
                                  2, 1, 2, 0, 0, 0, 'a', 'b',                 //
                                  7, 0, 0, 0, 0, 0}),
            Layout(bag));

  // Replacing moves the entry to the end.
  ASSERT_EQ(kOk, bag.SetValue(20, "xyz", 3));
  EXPECT_EQ((std::vector<uint8_t>{2, 1, 2, 0, 0, 0, 'a', 'b', 7, 0, 0, 0, 0, 0,  //
                                  20, 0, 3, 0, 0, 0, 'x', 'y', 'z'}),
            Layout(bag));

  char value[8] = {};
  uint32_t length = 0;
  EXPECT_EQ(3u, bag.GetValue(20, value, sizeof value, &length));
  EXPECT_EQ(3u, length);
  EXPECT_EQ(0, std::memcmp(value, "xyz", 3));
  EXPECT_EQ(0u, bag.GetValue(7, value, sizeof value, &length));
  EXPECT_EQ(kErrNotFound, bag.GetValue(99, value, sizeof value, &length));
}

TEST(PropertyBag, AReplacementNeedsRoomBesidesTheOldValue) {
  // 2048 bytes, one 4-byte value: replacing it with another 4 bytes works.
  CPropertyBag big(2048);
  ASSERT_EQ(kOk, big.SetValue(20, "1234", 4));
  EXPECT_EQ(kOk, big.SetValue(20, "5678", 4));
  // Six header bytes plus four value bytes: only the new entry remains.
  EXPECT_EQ(10u, big.UsedLength());

  // 20 bytes holding a 10-byte value (16 used): 20 - 16 - 10 < 4, so the
  // replacement is refused and the old entry stays, although removing it
  // would have left room.
  CPropertyBag small(20);
  ASSERT_EQ(kOk, small.SetValue(1, "0123456789", 10));
  EXPECT_EQ(kErrNoMemory, small.SetValue(1, "abcd", 4));
  char value[16] = {};
  uint32_t length = 0;
  EXPECT_EQ(10u, small.GetValue(1, value, sizeof value, &length));
  EXPECT_EQ(0, std::memcmp(value, "0123456789", 10));
}

TEST(PropertyBag, AFullBagTakesNothingMore) {
  CPropertyBag bag(16);
  ASSERT_EQ(kOk, bag.SetValue(1, "12345678", 8));   // 14 bytes
  EXPECT_EQ(kErrNoMemory, bag.SetValue(2, "", 0));  // needs 6, 2 are free
  EXPECT_EQ(kErrNoMemory, bag.SetValue(3, "x", 1));
  EXPECT_EQ(14u, bag.UsedLength());
  CPropertyBag exact(7);
  // Six header bytes and one value byte fill all seven, so a bag may be filled to its last byte.
  EXPECT_EQ(kOk, exact.SetValue(1, "x", 1));
}

TEST(PropertyBag, RemovingWithoutData) {
  CPropertyBag bag(64);
  // Removing an absent id fails. Removing a present one closes the gap, so the later entry moves
  // to the front.
  EXPECT_EQ(kErrNotFound, bag.SetValue(5, nullptr, 0));
  ASSERT_EQ(kOk, bag.SetValue(5, "abc", 3));
  ASSERT_EQ(kOk, bag.SetValue(6, "d", 1));
  EXPECT_EQ(kOk, bag.SetValue(5, nullptr, 0));
  EXPECT_EQ((std::vector<uint8_t>{6, 0, 1, 0, 0, 0, 'd'}), Layout(bag));
}

TEST(PropertyBag, AValueLongerThanTheBufferIsNotCopied) {
  CPropertyBag bag(64);
  ASSERT_EQ(kOk, bag.SetValue(1, "0123456789", 10));
  char buffer[12];
  std::memset(buffer, '#', sizeof buffer);
  uint32_t length = 0;
  EXPECT_EQ(kErrBufferTooSmall, bag.GetValue(1, buffer, 4, &length));
  EXPECT_EQ(10u, length);  // the caller learns what it needs
  EXPECT_EQ('#', buffer[0]);
  // A buffer exactly as long as the value is enough.
  EXPECT_EQ(10u, bag.GetValue(1, buffer, 10, &length));
}

}  // namespace
