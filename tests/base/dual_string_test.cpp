/*
 * Exercises CDualString, which keeps one text as a wide form, an ANSI form and a narrow form in a
 * chosen code page, with UTF-8 as the default narrow page. Each test builds a string from narrow
 * bytes, wide text, an integer or another CDualString, then checks that the three forms agree.
 * Failure cases check that a rejected conversion in Assign, Append or SetNarrowCodePage leaves
 * every form empty. Characters the narrow page lacks become "?" without emptying anything.
 * Expected ANSI bytes come from WideToMultiByte, so the checks hold whatever the host's ANSI code
 * page is.
 */
#include "base/dual_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "中文 ü" in UTF-8 and the Chinese part in GBK.
const char kChineseUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87 \xC3\xBC";
const wchar_t kChineseWide[] = L"\u4E2D\u6587 \u00FC";
const char kZhongWenGbk[] = "\xD6\xD0\xCE\xC4";
const wchar_t kZhongWenWide[] = L"\u4E2D\u6587";

// Builds the expected ANSI bytes with the library's own converter, and also marks the calling test
// as failed if that conversion reports failure.
std::string Ansi(const wchar_t* text) {
  std::string out;
  EXPECT_TRUE(WideToMultiByte(kCodePageAnsi, text, std::wcslen(text), &out));
  return out;
}

// Every form is checked, not just IsEmpty, because the tests require the wide, ANSI and narrow
// forms to be cleared together.
void ExpectAllEmpty(const CDualString& s) {
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(L"", s.Wide());
  EXPECT_STREQ("", s.Ansi());
  EXPECT_STREQ("", s.Narrow());
}

TEST(DualString, StartsEmptyWithUtf8NarrowForm) {
  CDualString s;
  ExpectAllEmpty(s);
  EXPECT_EQ(kCodePageUtf8, s.NarrowCodePage());
}

TEST(DualString, Utf8RoundTrip) {
  CDualString s(kChineseUtf8, kCodePageUtf8);
  EXPECT_STREQ(kChineseWide, s.Wide());
  EXPECT_STREQ(kChineseUtf8, s.Narrow());
  // The ANSI form depends on the host code page, so it is compared against a conversion done here
  // rather than against a literal.
  EXPECT_EQ(Ansi(kChineseWide), s.Ansi());

  CDualString fromWide(kChineseWide);
  EXPECT_STREQ(kChineseUtf8, fromWide.Narrow());
  // Equality must hold whether the text arrived as UTF-8 bytes or as wide characters.
  EXPECT_EQ(s, fromWide);
}

TEST(DualString, GbkRoundTrip) {
  // The third argument makes GBK the narrow code page as well as the source encoding, so Narrow()
  // gives back the input bytes.
  CDualString s(kZhongWenGbk, kCodePageGbk, kCodePageGbk);
  EXPECT_STREQ(kZhongWenWide, s.Wide());
  EXPECT_STREQ(kZhongWenGbk, s.Narrow());
  EXPECT_EQ(kCodePageGbk, s.NarrowCodePage());

  // Switching the narrow page re-encodes from the wide form and answers 1; switching back must
  // restore the original GBK bytes exactly.
  ASSERT_EQ(1, s.SetNarrowCodePage(kCodePageUtf8));
  EXPECT_STREQ("\xE4\xB8\xAD\xE6\x96\x87", s.Narrow());
  ASSERT_EQ(1, s.SetNarrowCodePage(kCodePageGbk));
  EXPECT_STREQ(kZhongWenGbk, s.Narrow());
}

TEST(DualString, AnsiSourceUsesTheAnsiCodePage) {
  const std::string ansi = Ansi(L"abc");
  CDualString s(ansi.c_str(), kCodePageAnsi);
  EXPECT_STREQ(L"abc", s.Wide());
  EXPECT_STREQ("abc", s.Ansi());
}

TEST(DualString, FailedConversionEmptiesAllForms) {
  struct Case {
    const char* name;
    const char* text;
    uint32_t codePage;
  };
  // Covers a bad continuation byte, a multi-byte sequence cut short, a lone GBK lead byte and a
  // code page number the converter does not know.
  const Case cases[] = {
      {"invalid UTF-8", "ok \xC3\x28", kCodePageUtf8},
      {"truncated UTF-8", "ok \xE4\xB8", kCodePageUtf8},
      {"GBK lead byte without trail byte", "\xD6", kCodePageGbk},
      {"unknown code page", "abc", 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from non-empty text shows that a failure clears the earlier content instead of
    // leaving it in place.
    CDualString s(L"previous text");
    EXPECT_FALSE(s.Assign(c.text, c.codePage));
    ExpectAllEmpty(s);

    CDualString appended(L"previous text");
    EXPECT_FALSE(appended.Append(c.text, c.codePage));
    ExpectAllEmpty(appended);
  }
}

TEST(DualString, UnrepresentableCharactersDoNotEmptyTheString) {
  // Arabic has no place in GBK: the narrow form stands "?" in, the wide form
  // keeps the text.
  CDualString s(L"a\u0639b");
  // The change still answers 1 even though one character is lost in the narrow form.
  ASSERT_EQ(1, s.SetNarrowCodePage(kCodePageGbk));
  EXPECT_STREQ(L"a\u0639b", s.Wide());
  EXPECT_STREQ("a?b", s.Narrow());
}

TEST(DualString, NarrowCodePageChangeAnswers) {
  CDualString empty;
  // An empty string answers 0 even for a known page; with text, 1 means re-encoded or already in
  // that page.
  EXPECT_EQ(0, empty.SetNarrowCodePage(kCodePageGbk));

  CDualString s(L"x");
  EXPECT_EQ(1, s.SetNarrowCodePage(kCodePageUtf8));  // unchanged
  EXPECT_EQ(1, s.SetNarrowCodePage(kCodePageGbk));
  EXPECT_EQ(kCodePageGbk, s.NarrowCodePage());
  // An unknown page answers 0 and, like a failed Assign, clears every form.
  EXPECT_EQ(0, s.SetNarrowCodePage(12345));  // unknown: fails, empties
  ExpectAllEmpty(s);
}

TEST(DualString, AppendRebuildsEveryForm) {
  CDualString s(kZhongWenGbk, kCodePageGbk, kCodePageGbk);
  ASSERT_TRUE(s.Append(" \xC3\xBC", kCodePageUtf8));
  EXPECT_STREQ(L"\u4E2D\u6587 \u00FC", s.Wide());
  // The appended UTF-8 bytes are decoded to wide and the whole narrow form is rebuilt in GBK, not
  // concatenated as raw UTF-8.
  EXPECT_STREQ("\xD6\xD0\xCE\xC4 \xA8\xB9", s.Narrow());  // GBK has ü
  EXPECT_EQ(Ansi(s.Wide()), s.Ansi());

  ASSERT_TRUE(s.Append(L"!"));
  EXPECT_STREQ(L"\u4E2D\u6587 \u00FC!", s.Wide());
  ASSERT_TRUE(s.Append(CDualString(L"?")));
  EXPECT_STREQ("\xD6\xD0\xCE\xC4 \xA8\xB9!?", s.Narrow());

  // Appending a string to itself must read the source before it changes, so the text appears
  // exactly twice.
  ASSERT_TRUE(s.Append(s));
  EXPECT_STREQ(L"\u4E2D\u6587 \u00FC!?\u4E2D\u6587 \u00FC!?", s.Wide());
}

TEST(DualString, AppendingEmptyTextChangesNothing) {
  CDualString s(L"keep");
  EXPECT_TRUE(s.Append("", kCodePageUtf8));
  // A null narrow pointer counts as empty text and succeeds.
  EXPECT_TRUE(s.Append(static_cast<const char*>(nullptr), kCodePageUtf8));
  EXPECT_TRUE(s.Append(L""));
  EXPECT_TRUE(s.Append(CDualString()));
  EXPECT_STREQ(L"keep", s.Wide());
  EXPECT_STREQ("keep", s.Narrow());

  CDualString empty;
  // Appending empty text to an empty string keeps every form empty; the next append shows the
  // narrow form follows once real text arrives.
  EXPECT_TRUE(empty.Append(L""));
  ExpectAllEmpty(empty);
  EXPECT_TRUE(empty.Append(L"now"));
  EXPECT_STREQ("now", empty.Narrow());
}

TEST(DualString, ReplaceEveryOccurrence) {
  struct Case {
    const wchar_t* text;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* expected;
  };
  // Matches are replaced left to right without overlap, so "aaaa" with "aa" gives "bb"; an empty
  // search string leaves the text alone, and an empty replacement can remove everything.
  const Case cases[] = {
      {L"C:\\a\\b\\", L"\\", L"/", L"C:/a/b/"},
      {L"aaaa", L"aa", L"b", L"bb"},
      {L"abc", L"b", L"\u4E2D\u6587", L"a\u4E2D\u6587c"},
      {L"abc", L"x", L"y", L"abc"},
      {L"abc", L"", L"y", L"abc"},
      {L"%s%s", L"%s", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    CDualString s(c.text);
    s.Replace(c.from, c.to);
    EXPECT_STREQ(c.expected, s.Wide());
    // Comparing with a directly built string checks that WideString and Narrow were rebuilt after
    // Replace, not just Wide.
    EXPECT_EQ(CDualString(c.expected).WideString(), s.WideString());
    EXPECT_STREQ(CDualString(c.expected).Narrow(), s.Narrow());
  }
}

TEST(DualString, CopyKeepsTextAndCodePage) {
  CDualString s(kZhongWenGbk, kCodePageGbk, kCodePageGbk);
  CDualString copy(s);
  EXPECT_EQ(kCodePageGbk, copy.NarrowCodePage());
  EXPECT_STREQ(kZhongWenGbk, copy.Narrow());
  CDualString assigned;
  assigned = s;
  EXPECT_STREQ(kZhongWenWide, assigned.Wide());
}

TEST(DualString, FromInteger) {
  // Integers are written in decimal with a leading minus; 2147483647 checks that the largest
  // 32-bit int is written in full.
  EXPECT_STREQ(L"-42", CDualString(-42).Wide());
  EXPECT_STREQ("2147483647", CDualString(2147483647).Narrow());
  EXPECT_STREQ(L"0", CDualString(0).Wide());
}

}  // namespace
