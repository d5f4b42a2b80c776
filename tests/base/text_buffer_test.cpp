/*
 * Tests the bounded copy, append and format helpers, and the PathBuffer and
 * NarrowCommandLineBuffer types, at and past their capacity. Every write goes into a Guarded array
 * whose tail is filled with '#', so a write beyond the stated capacity shows up as a broken guard.
 * The cases expect a cut result that is still terminated, kErrBufferTooSmall on any cut, and
 * kErrInvalidArg for a null or zero-sized buffer.
 */
#include "base/text_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A buffer with a guard zone behind it: nothing may ever be written there.
template <typename Char, size_t N>
struct Guarded {
  // Sixteen filler characters sit behind the N usable ones. Because the whole array is prefilled,
  // the usable part also starts unterminated.
  static constexpr size_t kGuard = 16;
  Char data[N + kGuard];
  Guarded() {
    for (auto& c : data) c = static_cast<Char>('#');
  }
  bool GuardIntact() const {
    for (size_t i = N; i < N + kGuard; ++i) {
      if (data[i] != static_cast<Char>('#')) return false;
    }
    return true;
  }
};

TEST(TextBuffer, CopyAtTheExactEdge) {
  struct Case {
    size_t length;
    ResultCode expected;
    size_t kept;
  };
  // kPathChars counts the terminator. 259 characters fit exactly, and 260 or more are cut to 259
  // with the terminator in the last slot.
  const Case cases[] = {{0, kOk, 0}, {258, kOk, 258}, {259, kOk, 259},
                        {260, kErrBufferTooSmall, 259}, {1000, kErrBufferTooSmall, 259}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::wstring wide(c.length, L'w');
    Guarded<wchar_t, kPathChars> w;
    EXPECT_EQ(c.expected, BoundedCopy(w.data, kPathChars, wide.c_str()));
    EXPECT_EQ(c.kept, std::wcslen(w.data));
    EXPECT_TRUE(w.GuardIntact());

    const std::string narrow(c.length, 'n');
    Guarded<char, kPathChars> n;
    EXPECT_EQ(c.expected, BoundedCopy(n.data, kPathChars, narrow.c_str()));
    EXPECT_EQ(c.kept, std::strlen(n.data));
    EXPECT_TRUE(n.GuardIntact());
  }
}

TEST(TextBuffer, AppendAtTheExactEdge) {
  PathBuffer path;
  ASSERT_EQ(kOk, path.Copy(std::wstring(200, L'a').c_str()));
  // 200 + 59 = 259 fills the buffer exactly. One more character fails and leaves the length
  // unchanged, while an empty append still succeeds.
  EXPECT_EQ(kOk, path.Append(std::wstring(59, L'b').c_str()));  // 259: fits
  EXPECT_EQ(259u, path.Length());
  EXPECT_EQ(kErrBufferTooSmall, path.Append(L"c"));
  EXPECT_EQ(259u, path.Length());
  EXPECT_EQ(kOk, path.Append(L""));

  Guarded<wchar_t, 8> w;
  ASSERT_EQ(kOk, BoundedCopy(w.data, 8, L"abc"));
  // Capacity 8 leaves room for 7 characters, so abc plus defg fits and hij is dropped.
  EXPECT_EQ(kErrBufferTooSmall, BoundedAppend(w.data, 8, L"defghij"));
  EXPECT_STREQ(L"abcdefg", w.data);
  EXPECT_TRUE(w.GuardIntact());

  // An unterminated buffer is cut at its end, not read past it.
  Guarded<char, 4> n;
  // Four 'x' with no terminator: the append treats the text as ending at the capacity, puts the
  // terminator in the last slot and keeps three x.
  std::memset(n.data, 'x', 4);
  EXPECT_EQ(kErrBufferTooSmall, BoundedAppend(n.data, 4, "y"));
  EXPECT_STREQ("xxx", n.data);
  EXPECT_TRUE(n.GuardIntact());
}

TEST(TextBuffer, FormatCutsAtTheEdge) {
  Guarded<wchar_t, kPathChars> w;
  const std::wstring body(250, L'p');
  // 250 + 6 digits = 256. Adding the underscore and 8 hex digits gives 259, the most that fits.
  // Adding '!' gives 260, which is cut back to the same 259.
  EXPECT_EQ(kOk, BoundedFormat(w.data, kPathChars, L"%ls%06d", body.c_str(), 42));  // 256
  EXPECT_EQ(body + L"000042", w.data);
  EXPECT_EQ(kOk, BoundedFormat(w.data, kPathChars, L"%ls_%08X", body.c_str(), 0xABCDu));  // 259
  EXPECT_EQ(259u, std::wcslen(w.data));
  EXPECT_EQ(kErrBufferTooSmall,
            BoundedFormat(w.data, kPathChars, L"%ls_%08X!", body.c_str(), 0xABCDu));  // 260
  EXPECT_EQ(body + L"_0000ABCD", w.data);
  EXPECT_TRUE(w.GuardIntact());

  NarrowCommandLineBuffer line;
  const std::string big(5000, 'q');
  EXPECT_EQ(kErrBufferTooSmall, line.Format("%s /c del %s", big.c_str(), "x"));
  // A cut keeps kCommandLineBytes - 1 bytes plus the terminator.
  EXPECT_EQ(kCommandLineBytes - 1, line.Length());
  EXPECT_EQ(kOk, line.Format("%s /c del %s", "cmd.exe", "C:\\a b\\u.exe"));
  EXPECT_STREQ("cmd.exe /c del C:\\a b\\u.exe", line.Get());
}

// The formatter grows a scratch buffer to hold the whole output, up to a
// bound; an output longer than that bound must still come out cut, not lost.
TEST(TextBuffer, FormatCutsAnOutputLongerThanItsScratch) {
  // Lengths near and beyond 1 << 20 characters must all be cut the same way: '<' plus kPathChars -
  // 2 characters, losing the closing '>'.
  const size_t lengths[] = {300000, 600000, size_t{1} << 20, (size_t{1} << 20) + 1,
                            size_t{3} << 20};
  for (size_t length : lengths) {
    SCOPED_TRACE(length);
    const std::wstring wide(length, L'w');
    Guarded<wchar_t, kPathChars> w;
    EXPECT_EQ(kErrBufferTooSmall, BoundedFormat(w.data, kPathChars, L"<%ls>", wide.c_str()));
    EXPECT_EQ(L"<" + std::wstring(kPathChars - 2, L'w'), w.data);
    EXPECT_TRUE(w.GuardIntact());

    const std::string narrow(length, 'n');
    Guarded<char, kCommandLineBytes> n;
    EXPECT_EQ(kErrBufferTooSmall, BoundedFormat(n.data, kCommandLineBytes, "<%s>", narrow.c_str()));
    EXPECT_EQ("<" + std::string(kCommandLineBytes - 2, 'n'), n.data);
    EXPECT_TRUE(n.GuardIntact());
  }
}

// A buffer larger than the scratch bound still receives its text, whole or cut.
TEST(TextBuffer, FormatFillsABufferLargerThanTheScratchBound) {
  // A body of kLarge - 1 characters fills the buffer exactly with its terminator. Adding a
  // one-character tail must cut back to the same text.
  constexpr size_t kLarge = 700000;
  std::vector<wchar_t> wide(kLarge);
  EXPECT_EQ(kOk, BoundedFormat(wide.data(), kLarge, L"%d", 42));
  EXPECT_STREQ(L"42", wide.data());
  const std::wstring body(kLarge - 1, L'b');
  for (const wchar_t* tail : {L"", L"!"}) {
    SCOPED_TRACE(*tail ? "one too many" : "exactly full");
    EXPECT_EQ(*tail ? kErrBufferTooSmall : kOk,
              BoundedFormat(wide.data(), kLarge, L"%ls%ls", body.c_str(), tail));
    EXPECT_TRUE(body == wide.data());
  }
  std::vector<char> narrow(kLarge);
  EXPECT_EQ(kOk, BoundedFormat(narrow.data(), kLarge, "%d", 42));
  EXPECT_STREQ("42", narrow.data());
}

TEST(TextBuffer, RefusesNoBuffer) {
  wchar_t one[1] = {L'z'};
  // A null buffer or zero capacity returns kErrInvalidArg and leaves the buffer untouched.
  // Capacity 1 holds only the terminator, so any text is cut to empty; a null source copies as
  // empty and succeeds.
  EXPECT_EQ(kErrInvalidArg, BoundedCopy(static_cast<wchar_t*>(nullptr), 10, L"a"));
  EXPECT_EQ(kErrInvalidArg, BoundedCopy(one, 0, L"a"));
  EXPECT_EQ(L'z', one[0]);
  EXPECT_EQ(kErrInvalidArg, BoundedAppend(static_cast<char*>(nullptr), 10, "a"));
  EXPECT_EQ(kErrInvalidArg, BoundedFormat(one, 0, L"%d", 1));
  EXPECT_EQ(kErrBufferTooSmall, BoundedCopy(one, 1, L"a"));
  EXPECT_EQ(L'\0', one[0]);
  EXPECT_EQ(kOk, BoundedCopy(one, 1, nullptr));
}

}  // namespace
