// The XML interface: the only way into the XML library.
//
// Handle-based free functions over a parsed or built document. Every
// operation answers a result code; a null handle or a null required pointer
// answers kErrInvalidArg and changes nothing.
//
// Texts (names, element texts, attribute values) are handed out as pointers
// into the document's own storage, as 8-bit text in the document's encoding,
// unconverted. They stay valid until the document is released or the node is
// changed. Handles are borrowed; only documents are released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result_codes.h"

// A node of a document: the document itself or one of its elements.
struct XmlNodeHandle;
using XmlNode = XmlNodeHandle*;

// The encoding named by a document's XML declaration.
enum XmlEncoding : int32_t {
  XmlEncodingOther = -1,  // anything else, or no encoding named
  XmlEncodingUtf8 = 0,    // "utf-8"
  XmlEncodingGbk = 1,     // "gbk"
  XmlEncodingGb18030 = 2, // "gb18030"
  XmlEncodingGb2312 = 3,  // "gb2312"
};

// 65001 for UTF-8, 936 for the three Chinese encodings, 0 (the system's ANSI
// code page) for every other value.
uint32_t CodePageOfEncoding(int32_t encoding);

// Where the parser gave up. Tools pass one to XmlParseBuffer to tell a user
// what is wrong with a text; setup itself passes none.
struct XmlParseError {
  int row = 0;     // 1-based; 0 when the parser gave no position
  int column = 0;  // 1-based; 0 when the parser gave no position
  char description[96] = {};  // the parser's own English text, possibly cut
};

// Parses `length` bytes (up to the first zero byte, if one comes earlier)
// into a new document, with the parser's own encoding detection and its
// default white-space condensing. kErrBadXml when the text is not well-formed
// or holds no node; `error` (optional) then says where. kErrBadXml too, before
// parsing, for elements nested more than 500 deep or an element with more
// than 1,000 attributes: the parser would take quadratic time over them, and
// deep nesting overflows its stack.
[[nodiscard]] ResultCode XmlParseBuffer(const char* text, size_t length, XmlNode* document,
                          XmlParseError* error = nullptr);

// The encoding of the declaration that must be the document's first node.
// kErrBadData when the first node is not an XML declaration.
[[nodiscard]] ResultCode XmlGetEncoding(XmlNode document, XmlEncoding* encoding);

// Destroys a document and all its nodes. kErrInvalidArg for an element.
ResultCode XmlRelease(XmlNode document);

// Two calls: with `children` null, writes the number of child elements into
// `count`. With an array, `count` holds its capacity on entry; when that is
// too small the result is kErrBufferTooSmall and nothing is written,
// otherwise the child elements are stored in document order and `count` is
// set to their number. Text, comments and declarations are not counted.
[[nodiscard]] ResultCode XmlListChildElements(XmlNode node, XmlNode* children, uint32_t* count);
// Both calls in one: all child elements, in document order.
[[nodiscard]] ResultCode XmlListChildElements(XmlNode node, std::vector<XmlNode>* children);

// The first child element named exactly `name`, or null (still success).
[[nodiscard]] ResultCode XmlFindChildElement(XmlNode node, const char* name, XmlNode* child);

ResultCode XmlGetName(XmlNode element, const char** name);

// The 1-based line on which the element's start tag begins in the parsed
// text; 0 for an element built rather than parsed. Tools use it to point a
// packager at the element at fault.
ResultCode XmlGetRow(XmlNode element, int* row);

// The value of the element's first child when that child is text (CDATA
// included); null (success) when there is no child or it is not text.
ResultCode XmlGetText(XmlNode element, const char** text);

// kErrNoAttribute (and `value` null) when the element has no such attribute.
[[nodiscard]] ResultCode XmlGetAttribute(XmlNode element, const char* name, const char** value);

// The attribute at `index` in document order; kErrNotFound past the last one.
[[nodiscard]] ResultCode XmlGetAttributeAt(XmlNode element, uint32_t index, const char** name,
                             const char** value);

// A document holding only a declaration: version "1.0", the encoding's name
// ("utf-8", "gbk", "GB18030", "gb2312"; none for XmlEncodingOther) and an
// empty standalone value.
[[nodiscard]] ResultCode XmlNewDocument(XmlEncoding encoding, XmlNode* document);

// Appends a new element (with a text child when `text` is given) as the last
// child of `parent`, which may be a document. `element` may be null.
[[nodiscard]] ResultCode XmlAddChildElement(XmlNode parent, const char* name, const char* text,
                              XmlNode* element);

// Replaces the value of the element's first child, or appends a text child
// when it has none. `text` is required.
[[nodiscard]] ResultCode XmlSetText(XmlNode element, const char* text);
