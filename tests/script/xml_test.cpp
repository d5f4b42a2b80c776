// The XML interface: parsing rules the script model relies on, the two-call
// child listing, and building documents.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/xml.h"

namespace {

class ParsedXml {
 public:
  explicit ParsedXml(const std::string& text) {
    result = XmlParseBuffer(text.data(), text.size(), &document, &error);
  }
  ~ParsedXml() {
    if (document) XmlRelease(document);
  }
  XmlNode Child(XmlNode parent, const char* name) const {
    XmlNode child = nullptr;
    EXPECT_EQ(kOk, XmlFindChildElement(parent, name, &child));
    return child;
  }
  XmlNode Root() const { return Child(document, "r"); }

  ResultCode result;
  XmlNode document = nullptr;
  XmlParseError error;
};

std::string TextOf(XmlNode element) {
  const char* text = nullptr;
  EXPECT_EQ(kOk, XmlGetText(element, &text));
  return text ? text : "<none>";
}

TEST(XmlTest, ElementTextIsCondensedAndCdataKept) {
  ParsedXml xml(
      "<?xml version=\"1.0\"?><r><a>  two \n\t  words  </a><b></b><c><x/>tail</c>"
      "<d><![CDATA[ <raw> & \"kept\"  ]]></d><e>&lt;&amp;&#65;&quot;</e></r>");
  ASSERT_EQ(kOk, xml.result);
  const struct {
    const char* element;
    const char* text;
  } cases[] = {
      {"a", "two words"},
      {"b", "<none>"},
      {"c", "<none>"},  // the first child is an element
      {"d", " <raw> & \"kept\"  "},
      {"e", "<&A\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, TextOf(xml.Child(xml.Root(), c.element))) << c.element;
  }
}

TEST(XmlTest, AttributeValuesKeepTheirBlanks) {
  ParsedXml xml("<?xml version=\"1.0\"?><r a=\"  x  y \" b='&quot;q&apos;'/>");
  ASSERT_EQ(kOk, xml.result);
  const char* value = nullptr;
  ASSERT_EQ(kOk, XmlGetAttribute(xml.Root(), "a", &value));
  EXPECT_STREQ("  x  y ", value);
  ASSERT_EQ(kOk, XmlGetAttribute(xml.Root(), "b", &value));
  EXPECT_STREQ("\"q'", value);
  EXPECT_EQ(kErrNoAttribute, XmlGetAttribute(xml.Root(), "A", &value));
  EXPECT_EQ(nullptr, value);
}

TEST(XmlTest, EncodingCodesComeFromTheDeclaration) {
  const struct {
    const char* declaration;
    ResultCode result;
    XmlEncoding encoding;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", kOk, XmlEncodingUtf8},
      {"<?xml version=\"1.0\" encoding=\"gbk\"?>", kOk, XmlEncodingGbk},
      {"<?xml version=\"1.0\" encoding=\"gb18030\"?>", kOk, XmlEncodingGb18030},
      {"<?xml version=\"1.0\" encoding=\"GB2312\"?>", kOk, XmlEncodingGb2312},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", kOk, XmlEncodingOther},
      {"<?xml version=\"1.0\"?>", kOk, XmlEncodingOther},
      {"<!-- first --><?xml version=\"1.0\" encoding=\"utf-8\"?>", kErrBadData, XmlEncodingOther},
      {"  \n<?xml version=\"1.0\" encoding=\"gbk\"?>", kOk, XmlEncodingGbk},
      {"", kErrBadData, XmlEncodingOther},  // no declaration at all
  };
  for (const auto& c : cases) {
    ParsedXml xml(std::string(c.declaration) + "<r/>");
    ASSERT_EQ(kOk, xml.result) << c.declaration;
    XmlEncoding encoding = XmlEncodingOther;
    EXPECT_EQ(c.result, XmlGetEncoding(xml.document, &encoding)) << c.declaration;
    EXPECT_EQ(c.encoding, encoding) << c.declaration;
  }
  EXPECT_EQ(65001u, CodePageOfEncoding(XmlEncodingUtf8));
  EXPECT_EQ(936u, CodePageOfEncoding(XmlEncodingGb18030));
  EXPECT_EQ(0u, CodePageOfEncoding(XmlEncodingOther));
  EXPECT_EQ(0u, CodePageOfEncoding(4));
}

TEST(XmlTest, ParseNeedsNoTerminatingZeroAndStopsAtOne) {
  const std::string text = "<?xml version=\"1.0\"?><r><a>v</a></r>";
  ParsedXml terminated(text);
  ASSERT_EQ(kOk, terminated.result);
  XmlNode document = nullptr;
  // Exactly the bytes, in a buffer with no zero after them.
  std::string unterminated = text + "garbage";
  ASSERT_EQ(kOk, XmlParseBuffer(unterminated.data(), text.size(), &document));
  XmlNode root = nullptr, a = nullptr;
  ASSERT_EQ(kOk, XmlFindChildElement(document, "r", &root));
  ASSERT_EQ(kOk, XmlFindChildElement(root, "a", &a));
  EXPECT_EQ("v", TextOf(a));
  XmlRelease(document);
  // A zero byte ends the text early: what follows it is never seen.
  const std::string withZero = text + std::string(1, '\0') + "<<<";
  ASSERT_EQ(kOk, XmlParseBuffer(withZero.data(), withZero.size(), &document));
  XmlRelease(document);
}

// The parser steps over a UTF-8 sequence by the length its lead byte
// announces; a lead byte just before the end must not carry it past the end.
TEST(XmlTest, TextEndsAtItsZeroEvenAfterALeadByte) {
  for (const char* lead : {"\xC4", "\xEE", "\xF0"}) {
    for (const std::string& start : {std::string("<r>"), std::string("<r a='"),
                                     std::string("<r")}) {
      const std::string text =
          "<?xml version=\"1.0\"?>" + start + lead + std::string(1, '\0') + "'></r>";
      XmlNode document = nullptr;
      EXPECT_EQ(kErrBadXml, XmlParseBuffer(text.data(), text.size(), &document)) << start;
      EXPECT_EQ(kErrBadXml, XmlParseBuffer(text.data(), text.find('\0'), &document)) << start;
    }
  }
}

TEST(XmlTest, ParseErrorsReportWhere) {
  const struct {
    std::string text;
    int row;
  } cases[] = {
      {"", 0},
      {"   \n ", 0},
      {"<?xml version=\"1.0\"?>\n<r>\n  <a></b>\n</r>", 3},
      {"<?xml version=\"1.0\"?><r attr=\"unclosed></r>", 1},
  };
  for (const auto& c : cases) {
    ParsedXml xml(c.text);
    EXPECT_EQ(kErrBadXml, xml.result) << c.text;
    EXPECT_EQ(nullptr, xml.document);
    if (c.row) {
      EXPECT_EQ(c.row, xml.error.row) << c.text;
      EXPECT_GT(xml.error.column, 0) << c.text;
    }
    EXPECT_NE(0, xml.error.description[0]) << c.text;
  }
}

// Rows count the lines of the text as given, a byte order mark, CDATA and
// comments spanning lines included; built elements have none.
TEST(XmlTest, ElementsKnowTheLineTheirStartTagBeginsOn) {
  ParsedXml xml(
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<r>\n<!-- one\ntwo -->\n  <a/><b\n"
      "x=\"1\"/>\n<c><![CDATA[\n\n]]></c>\n<d/></r>");
  ASSERT_EQ(kOk, xml.result);
  const struct {
    const char* name;
    int row;
  } cases[] = {{"a", 5}, {"b", 5}, {"c", 7}, {"d", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int row = -1;
    ASSERT_EQ(kOk, XmlGetRow(xml.Child(xml.Root(), c.name), &row));
    EXPECT_EQ(c.row, row);
  }
  int row = -1;
  EXPECT_EQ(kOk, XmlGetRow(xml.Root(), &row));
  EXPECT_EQ(2, row);
  XmlNode built = nullptr;
  ASSERT_EQ(kOk, XmlAddChildElement(xml.Root(), "built", nullptr, &built));
  EXPECT_EQ(kOk, XmlGetRow(built, &row));
  EXPECT_EQ(0, row);
  EXPECT_EQ(kErrInvalidArg, XmlGetRow(xml.document, &row));
  EXPECT_EQ(kErrInvalidArg, XmlGetRow(built, nullptr));
}

TEST(XmlTest, ChildListingTakesTwoCalls) {
  ParsedXml xml("<?xml version=\"1.0\"?><r>text<a/><!-- c --><b/>more<c/></r>");
  ASSERT_EQ(kOk, xml.result);
  uint32_t count = 0;
  ASSERT_EQ(kOk, XmlListChildElements(xml.Root(), nullptr, &count));
  EXPECT_EQ(3u, count);

  XmlNode children[3] = {};
  const XmlNode untouched = reinterpret_cast<XmlNode>(&count);
  children[0] = untouched;
  count = 2;
  EXPECT_EQ(kErrBufferTooSmall, XmlListChildElements(xml.Root(), children, &count));
  EXPECT_EQ(untouched, children[0]);
  EXPECT_EQ(2u, count);

  count = 3;
  ASSERT_EQ(kOk, XmlListChildElements(xml.Root(), children, &count));
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    const char* name = nullptr;
    ASSERT_EQ(kOk, XmlGetName(children[i], &name));
    EXPECT_STREQ(names[i], name);
  }
  std::vector<XmlNode> all;
  ASSERT_EQ(kOk, XmlListChildElements(xml.Root(), &all));
  EXPECT_EQ(std::vector<XmlNode>(children, children + 3), all);
}

TEST(XmlTest, FindChildIsCaseSensitiveAndEmptyResultIsSuccess) {
  ParsedXml xml("<?xml version=\"1.0\"?><r><Item/><item>second</item></r>");
  XmlNode found = reinterpret_cast<XmlNode>(&found);
  EXPECT_EQ(kOk, XmlFindChildElement(xml.Root(), "ITEM", &found));
  EXPECT_EQ(nullptr, found);
  EXPECT_EQ("second", TextOf(xml.Child(xml.Root(), "item")));
}

TEST(XmlTest, NullsAndWrongNodeKindsAreRejected) {
  ParsedXml xml("<?xml version=\"1.0\"?><r a=\"1\"/>");
  const char* text = nullptr;
  XmlNode node = nullptr;
  XmlEncoding encoding;
  EXPECT_EQ(kErrInvalidArg, XmlParseBuffer(nullptr, 3, &node));
  EXPECT_EQ(kErrInvalidArg, XmlGetEncoding(nullptr, &encoding));
  EXPECT_EQ(kErrInvalidArg, XmlGetEncoding(xml.Root(), &encoding));
  EXPECT_EQ(kErrInvalidArg, XmlRelease(xml.Root()));  // never an element alone
  EXPECT_EQ(kErrInvalidArg, XmlListChildElements(xml.Root(), nullptr, nullptr));
  EXPECT_EQ(kErrInvalidArg, XmlGetName(xml.document, &text));
  EXPECT_EQ(kErrInvalidArg, XmlGetText(xml.document, &text));
  EXPECT_EQ(kErrInvalidArg, XmlGetAttribute(xml.document, "a", &text));
  EXPECT_EQ(kErrInvalidArg, XmlGetAttribute(xml.Root(), nullptr, &text));
  EXPECT_EQ(kErrInvalidArg, XmlSetText(xml.Root(), nullptr));
  EXPECT_EQ(kErrInvalidArg, XmlSetText(xml.document, "x"));
  EXPECT_EQ(kErrInvalidArg, XmlAddChildElement(nullptr, "x", nullptr, &node));
  EXPECT_EQ(kErrInvalidArg, XmlFindChildElement(xml.Root(), nullptr, &node));
}

TEST(XmlTest, BuiltDocumentsHoldSeveralTopLevelElements) {
  for (XmlEncoding encoding : {XmlEncodingUtf8, XmlEncodingGbk, XmlEncodingGb18030,
                               XmlEncodingGb2312, XmlEncodingOther}) {
    XmlNode document = nullptr;
    ASSERT_EQ(kOk, XmlNewDocument(encoding, &document));
    XmlEncoding read = static_cast<XmlEncoding>(99);
    ASSERT_EQ(kOk, XmlGetEncoding(document, &read));
    EXPECT_EQ(encoding, read);

    XmlNode plain = nullptr, withText = nullptr;
    ASSERT_EQ(kOk, XmlAddChildElement(document, "plain", nullptr, &plain));
    ASSERT_EQ(kOk, XmlAddChildElement(document, "texted", "old", &withText));
    ASSERT_EQ(kOk, XmlAddChildElement(document, "third", "", nullptr));
    EXPECT_EQ("<none>", TextOf(plain));
    ASSERT_EQ(kOk, XmlSetText(plain, "added"));
    ASSERT_EQ(kOk, XmlSetText(withText, "new"));
    EXPECT_EQ("added", TextOf(plain));
    EXPECT_EQ("new", TextOf(withText));
    uint32_t count = 0;
    ASSERT_EQ(kOk, XmlListChildElements(document, nullptr, &count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(kOk, XmlRelease(document));
  }
}

TEST(XmlTest, AttributesListInDocumentOrder) {
  ParsedXml xml("<?xml version=\"1.0\"?><r z=\"1\" a=\"2\"/>");
  const char* name = nullptr;
  const char* value = nullptr;
  ASSERT_EQ(kOk, XmlGetAttributeAt(xml.Root(), 1, &name, &value));
  EXPECT_STREQ("a", name);
  EXPECT_STREQ("2", value);
  EXPECT_EQ(kErrNotFound, XmlGetAttributeAt(xml.Root(), 2, &name, &value));
}

}  // namespace

namespace {

constexpr char kTooDeep[] = "Elements nested too deeply.";
constexpr char kTooManyAttributes[] = "Too many attributes on one element.";

// Declarations, by how the parser reads the text after them: in UTF-8 (a
// UTF-8 encoding, none named, or a byte order mark, which outweighs any name)
// or byte by byte (any other encoding, or no declaration at all).
const std::string kUtf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
const std::string kUnnamed = "<?xml version=\"1.0\"?>";
const std::string kGbk = "<?xml version=\"1.0\" encoding=\"gbk\"?>";
const std::string kMarkedGbk = "\xEF\xBB\xBF" + kGbk;

std::string Repeated(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// `depth` nested elements; `filler` stands inside each start tag's content.
std::string Nested(int depth, const std::string& startTag, const std::string& filler,
                   const std::string& declaration = kUnnamed) {
  return declaration + Repeated(startTag + filler, depth) + Repeated("</a>", depth);
}

// Expects `text` parsed, or refused before parsing for `refusal`.
void ExpectParsedOrRefused(const std::string& text, const char* refusal) {
  ParsedXml xml(text);
  if (refusal) {
    EXPECT_EQ(kErrBadXml, xml.result);
    EXPECT_STREQ(refusal, xml.error.description);
  } else {
    EXPECT_EQ(kOk, xml.result) << xml.error.description;
  }
}

TEST(XmlTest, DeepNestingIsRejectedBeforeParsing) {
  const struct {
    int depth;
    std::string startTag;
    std::string filler;
    ResultCode result;
  } cases[] = {
      {500, "<a>", "", kOk},
      {501, "<a>", "", kErrBadXml},
      {501, "<a x='/>'>", "", kErrBadXml},                 // "/>" inside a value
      {501, "<a x=\"</a>\">", "", kErrBadXml},             // a close inside a value
      {501, "<a>", "<!-- </a> -->", kErrBadXml},
      {501, "<a>", "<![CDATA[</a>]]>", kErrBadXml},
      {501, "<a>", "<b/>text &gt; <?pi </a>?>", kErrBadXml},
      {400, "<a>", "<b></b><c x='>'/>", kOk},
  };
  for (const auto& c : cases) {
    ParsedXml xml(Nested(c.depth, c.startTag, c.filler));
    EXPECT_EQ(c.result, xml.result) << c.depth << " " << c.startTag << c.filler;
  }
  ParsedXml deep(Nested(100000, "<a>", ""));
  EXPECT_EQ(kErrBadXml, deep.result);
  EXPECT_STREQ(kTooDeep, deep.error.description);
}

// The parser reads text and quoted values a character at a time: in UTF-8 a
// lead byte takes as many bytes as it announces, whatever they are, and in
// any encoding a character reference takes everything up to its ';'. Markup
// inside such a step is none, and markup outside is, so the nesting counted
// before parsing must follow the same steps.
TEST(XmlTest, NestingIsCountedAsTheParserStepsThroughText) {
  const struct {
    std::string declaration;
    int depth;
    std::string startTag;
    std::string filler;
    const char* refusal;
  } cases[] = {
      // A close inside a character closes nothing.
      {kUtf8, 500, "<a>", "\xE0</a>", nullptr},
      {kUtf8, 501, "<a>", "\xE0</a>", kTooDeep},
      {kUnnamed, 501, "<a>", "\xC2</a>", kTooDeep},
      {kUtf8, 501, "<a>", "\xEF</a>", kTooDeep},
      {kUtf8, 501, "<a>", "\xF0</a>", kTooDeep},
      {kUtf8, 501, "<a>", "\xF4</a>", kTooDeep},
      {kMarkedGbk, 501, "<a>", "\xE0</a>", kTooDeep},
      {"<?xml version=\"1.0\" encoding=\"UTF8\"?>", 501, "<a>", "\xE0</a>", kTooDeep},
      {"<?xml version=\"1.0\" encoding=\"&#117;tf-8\"?>", 501, "<a>", "\xE0</a>", kTooDeep},
      {"<!-- first --><?xml version=\"1.0\"?>", 501, "<a>", "\xE0</a>", kTooDeep},
      // Bytes that lead no sequence, and legacy text, step one byte: the close is one.
      {kUtf8, 501, "<a>", "\xF5</a>", nullptr},
      {kUtf8, 501, "<a>", "\x80</a>", nullptr},
      {kGbk, 501, "<a>", "\xE0</a>", nullptr},
      {"", 501, "<a>", "\xE0</a>", nullptr},
      // Neither do a comment or CDATA that start inside a character hide anything ...
      {kUtf8, 501, "<a>", "\xE0<!--", kTooDeep},
      {kUtf8, 501, "<a>", "\xE0<![CDATA[", kTooDeep},
      // ... nor does an element open there.
      {kUtf8, 1, "<a>", Repeated("\xE0<b>", 501), nullptr},
      // Comments and CDATA are read byte by byte.
      {kUtf8, 501, "<a>", "<!--\xE0-->", kTooDeep},
      {kUtf8, 501, "<a>", "<![CDATA[\xE0]]>", kTooDeep},
      // A quoted value steps the same way.
      {kUtf8, 501, "<a x='\xE0'></a>'>", "", kTooDeep},
      {kGbk, 501, "<a x='\xE0'></a>'>", "", nullptr},
      {kUtf8, 501, "<a x=\xE0>", "</a>", nullptr},  // an unquoted one byte by byte
      // Character references, in text and values, in every encoding.
      {kGbk, 501, "<a>", "&#</a>#;", kTooDeep},
      {kUtf8, 501, "<a>", "&#x</a>x;", kTooDeep},
      {"", 501, "<a x='&#'></a>#;'>", "", kTooDeep},
      {kGbk, 501, "<a>", "&#65;</a>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.declaration << " " << c.depth << " " << c.startTag
                                    << c.filler.substr(0, 40));
    ExpectParsedOrRefused(Nested(c.depth, c.startTag, c.filler, c.declaration), c.refusal);
  }
  // Hundreds of thousands of levels overflow the parser's stack.
  for (const std::string& level : {std::string("<a>\xE0</a>"), std::string("<a>&#</a>#;")}) {
    SCOPED_TRACE(level);
    ExpectParsedOrRefused(kUtf8 + Repeated(level, 100000), kTooDeep);
  }
}

// ` a0='1' a1='1' ...`, each value in `quote`, or unquoted for 0.
std::string Attributes(int count, char quote = '\'') {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += " a" + std::to_string(i) + "=";
    text += quote ? std::string(1, quote) + "1" + quote : std::string("1");
  }
  return text;
}

// The parser looks each attribute up among those of its element before it:
// thousands on one element take seconds.
TEST(XmlTest, ManyAttributesOnOneElementAreRejectedBeforeParsing) {
  const struct {
    std::string declaration;
    std::string element;
    const char* refusal;
  } cases[] = {
      {kUtf8, "<r" + Attributes(1000) + "/>", nullptr},
      {kUtf8, "<r" + Attributes(1001) + "/>", kTooManyAttributes},
      {kGbk, "<r" + Attributes(1001, '"') + "></r>", kTooManyAttributes},
      {kUtf8, "<r" + Attributes(1001, 0) + "/>", kTooManyAttributes},
      {kUtf8, "<r><a/><a" + Attributes(1001) + "/></r>", kTooManyAttributes},
      {kUtf8, "<r" + Attributes(1000) + "><a" + Attributes(1000) + "/></r>", nullptr},
      // Text that looks like attributes but is not.
      {kUtf8, "<r>" + Attributes(1001) + "</r>", nullptr},
      {kUtf8, "<r><!--" + Attributes(1001) + "--></r>", nullptr},
      {kUtf8, "<r><![CDATA[" + Attributes(1001) + "]]></r>", nullptr},
      {kUtf8, "<r v=\"" + Attributes(1001) + "\"/>", nullptr},
      {kUtf8, "<r v='\xE0'" + Attributes(1001, '"') + "'/>", nullptr},  // all in v
      {kGbk, "<r v='\xE0'" + Attributes(1001, '"') + "'/>", kTooManyAttributes},
      {kGbk, "<r v='&#'" + Attributes(1001) + "#;'/>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.declaration << c.element.substr(0, 40));
    ExpectParsedOrRefused(c.declaration + c.element, c.refusal);
  }
  ExpectParsedOrRefused(kUtf8 + "<r" + Attributes(40000) + "/>", kTooManyAttributes);
}

}  // namespace
