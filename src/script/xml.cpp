#include "script/xml.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "base/ascii.h"
#include "base/codepage.h"
#include "base/text_buffer.h"

namespace {

TiXmlNode* ToLibrary(XmlNode node) { return reinterpret_cast<TiXmlNode*>(node); }
XmlNode ToHandle(TiXmlNode* node) { return reinterpret_cast<XmlNode>(node); }

TiXmlElement* AsElement(XmlNode node) { return node ? ToLibrary(node)->ToElement() : nullptr; }

struct EncodingName {
  XmlEncoding encoding;
  const char* name;  // as written by XmlNewDocument
};

// The order in which a declared encoding is compared.
constexpr EncodingName kEncodingNames[] = {
    {XmlEncodingUtf8, "utf-8"},
    {XmlEncodingGbk, "gbk"},
    {XmlEncodingGb2312, "gb2312"},
    {XmlEncodingGb18030, "GB18030"},
};

// The parser descends one level of recursion per nested element, and looks
// up its document from each new element by walking to the root: a text
// nested tens of thousands deep takes quadratic time and then overflows the
// stack. No script comes near this depth.
constexpr size_t kMaxElementDepth = 500;

// The parser looks each new attribute up among those of its element before
// it: tens of thousands of attributes on one element take seconds. No script
// element comes near this many.
constexpr int kMaxAttributes = 1000;

// The parser's own readers, which it keeps to its node classes.
struct ParserReading : TiXmlBase {
  using TiXmlBase::IsAlpha;
  using TiXmlBase::ReadName;
  using TiXmlBase::SkipWhiteSpace;
  using TiXmlBase::StringEqual;
};

enum class MarkupShape { kWithinBounds, kTooDeep, kTooManyAttributes };

// The encoding TiXmlDocument::Parse settles on from its first declaration.
TiXmlEncoding EncodingDeclared(const TiXmlDeclaration& declaration) {
  const char* name = declaration.Encoding();
  if (!*name || ParserReading::StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
      ParserReading::StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN)) {
    return TIXML_ENCODING_UTF8;
  }
  return TIXML_ENCODING_LEGACY;
}

// Walks the text as TiXmlDocument::Parse will, without building anything,
// to tell how deep its elements nest and how many attributes one carries.
// Only the markup the parser sees counts: in UTF-8 it steps over as many
// bytes as a lead byte announces, and in any encoding a character reference
// takes all up to its ';', so a "</" or a quote may be inside a character.
// The walk therefore takes the same turns as the parser (its encoding
// detection, its node kinds in its order) and reads every node but an
// element with the parser's own code. Elements are followed here, without
// recursion and in linear time. Where the parser gives up, so does the walk,
// but for a repeated attribute name: the walk reads on, which can only make
// it count more than the parser would have built.
MarkupShape WalkMarkup(const char* p, TiXmlEncoding encoding) {
  using Reading = ParserReading;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
  if (encoding == TIXML_ENCODING_UNKNOWN && bytes[0] == 0xEF && bytes[1] == 0xBB &&
      bytes[2] == 0xBF) {
    encoding = TIXML_ENCODING_UTF8;
  }
  std::vector<std::string> endTags;  // of the open elements, innermost last
  TIXML_STRING name;  // the parser's own string type, which depends on how it was built
  for (;;) {
    const char* withWhiteSpace = p;
    p = Reading::SkipWhiteSpace(p, encoding);
    if (!p || !*p) return MarkupShape::kWithinBounds;
    if (*p != '<') {
      if (endTags.empty()) return MarkupShape::kWithinBounds;  // no text outside elements
      TiXmlText text("");
      p = text.Parse(TiXmlBase::IsWhiteSpaceCondensed() ? p : withWhiteSpace, nullptr, encoding);
    } else if (!endTags.empty() && Reading::StringEqual(p, "</", false, encoding)) {
      if (!Reading::StringEqual(p, endTags.back().c_str(), false, encoding)) {
        return MarkupShape::kWithinBounds;
      }
      p = Reading::SkipWhiteSpace(p + endTags.back().size(), encoding);
      if (!p || *p != '>') return MarkupShape::kWithinBounds;
      ++p;
      endTags.pop_back();
    } else if (Reading::StringEqual(p, "<?xml", true, encoding)) {
      TiXmlDeclaration declaration;
      p = declaration.Parse(p, nullptr, encoding);
      if (endTags.empty() && encoding == TIXML_ENCODING_UNKNOWN) {
        encoding = EncodingDeclared(declaration);
      }
    } else if (Reading::StringEqual(p, "<!--", false, encoding)) {
      TiXmlComment comment;
      p = comment.Parse(p, nullptr, encoding);
    } else if (Reading::StringEqual(p, "<![CDATA[", false, encoding)) {
      TiXmlText cdata("");
      cdata.SetCDATA(true);
      p = cdata.Parse(p, nullptr, encoding);
    } else if (Reading::IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') {
      p = Reading::ReadName(Reading::SkipWhiteSpace(p + 1, encoding), &name, encoding);
      if (!p || !*p) return MarkupShape::kWithinBounds;
      TiXmlAttribute attribute;
      for (int attributes = 0;;) {
        p = Reading::SkipWhiteSpace(p, encoding);
        if (!p || !*p) return MarkupShape::kWithinBounds;
        if (*p == '/') {
          if (p[1] != '>') return MarkupShape::kWithinBounds;
          p += 2;
          break;
        }
        if (*p == '>') {
          ++p;
          endTags.push_back(std::string("</") + name.c_str());
          if (endTags.size() > kMaxElementDepth) return MarkupShape::kTooDeep;
          break;
        }
        p = attribute.Parse(p, nullptr, encoding);
        if (!p || !*p) return MarkupShape::kWithinBounds;
        if (++attributes > kMaxAttributes) return MarkupShape::kTooManyAttributes;
      }
    } else {
      TiXmlUnknown unknown;
      p = unknown.Parse(p, nullptr, encoding);
    }
  }
}

void ReportParseError(const TiXmlDocument& document, XmlParseError* error) {
  if (!error) return;
  error->row = document.ErrorRow() > 0 ? document.ErrorRow() : 0;
  error->column = document.ErrorCol() > 0 ? document.ErrorCol() : 0;
  (void)BoundedCopy(error->description, sizeof error->description,
              document.ErrorDesc() ? document.ErrorDesc() : "");
}

ResultCode ParseTerminated(const char* text, XmlNode* document, XmlParseError* error) {
  const MarkupShape shape = WalkMarkup(text, TIXML_DEFAULT_ENCODING);
  if (shape != MarkupShape::kWithinBounds) {
    if (error) {
      *error = XmlParseError();
      (void)BoundedCopy(error->description, sizeof error->description,
                        shape == MarkupShape::kTooDeep ? "Elements nested too deeply."
                                                       : "Too many attributes on one element.");
    }
    return kErrBadXml;
  }
  std::unique_ptr<TiXmlDocument> parsed(new (std::nothrow) TiXmlDocument);
  if (!parsed) return kErrNoMemory;
  parsed->Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
  if (parsed->Error()) {
    ReportParseError(*parsed, error);
    return kErrBadXml;
  }
  *document = ToHandle(parsed.release());
  return kOk;
}

}  // namespace

uint32_t CodePageOfEncoding(int32_t encoding) {
  switch (encoding) {
    case XmlEncodingUtf8: return kCodePageUtf8;
    case XmlEncodingGbk:
    case XmlEncodingGb18030:
    case XmlEncodingGb2312: return kCodePageGbk;
    default: return 0;
  }
}

ResultCode XmlParseBuffer(const char* text, size_t length, XmlNode* document,
                          XmlParseError* error) {
  if (!text || !document) return kErrInvalidArg;
  // The parser steps over a multi-byte UTF-8 sequence by its lead byte's
  // length without looking for the end of the text, so a text that ends in a
  // lead byte would be read past its terminating zero. Zero padding of more
  // than the longest sequence keeps every such step inside the copy.
  constexpr size_t kZeroPadding = 8;
  const size_t textLength = strnlen(text, length);
  try {
    std::unique_ptr<char[]> copy(new (std::nothrow) char[textLength + kZeroPadding]());
    if (!copy) return kErrNoMemory;
    std::memcpy(copy.get(), text, textLength);
    return ParseTerminated(copy.get(), document, error);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
}

ResultCode XmlGetEncoding(XmlNode document, XmlEncoding* encoding) {
  if (!document || !encoding || !ToLibrary(document)->ToDocument()) return kErrInvalidArg;
  const TiXmlNode* first = ToLibrary(document)->FirstChild();
  const TiXmlDeclaration* declaration = first ? first->ToDeclaration() : nullptr;
  if (!declaration) return kErrBadData;
  *encoding = XmlEncodingOther;
  for (const EncodingName& entry : kEncodingNames) {
    if (AsciiEqualsIgnoreCase(declaration->Encoding(), entry.name)) {
      *encoding = entry.encoding;
      break;
    }
  }
  return kOk;
}

ResultCode XmlRelease(XmlNode document) {
  TiXmlDocument* owned = document ? ToLibrary(document)->ToDocument() : nullptr;
  if (!owned) return kErrInvalidArg;
  delete owned;
  return kOk;
}

ResultCode XmlListChildElements(XmlNode node, XmlNode* children, uint32_t* count) {
  if (!node || !count) return kErrInvalidArg;
  uint32_t found = 0;
  for (TiXmlElement* child = ToLibrary(node)->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    ++found;
  }
  if (children) {
    if (*count < found) return kErrBufferTooSmall;
    uint32_t index = 0;
    for (TiXmlElement* child = ToLibrary(node)->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
      children[index++] = ToHandle(child);
    }
  }
  *count = found;
  return kOk;
}

ResultCode XmlListChildElements(XmlNode node, std::vector<XmlNode>* children) {
  if (!children) return kErrInvalidArg;
  children->clear();
  uint32_t count = 0;
  ResultCode result = XmlListChildElements(node, nullptr, &count);
  if (result != kOk || count == 0) return result;
  try {
    children->resize(count);
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  return XmlListChildElements(node, children->data(), &count);
}

ResultCode XmlFindChildElement(XmlNode node, const char* name, XmlNode* child) {
  if (!node || !name || !child) return kErrInvalidArg;
  *child = ToHandle(ToLibrary(node)->FirstChildElement(name));
  return kOk;
}

ResultCode XmlGetName(XmlNode element, const char** name) {
  const TiXmlElement* item = AsElement(element);
  if (!item || !name) return kErrInvalidArg;
  *name = item->Value();
  return kOk;
}

ResultCode XmlGetRow(XmlNode element, int* row) {
  const TiXmlElement* item = AsElement(element);
  if (!item || !row) return kErrInvalidArg;
  // A node the parser never stamped has no location: its row comes out 0.
  *row = item->Row() > 0 ? item->Row() : 0;
  return kOk;
}

ResultCode XmlGetText(XmlNode element, const char** text) {
  const TiXmlElement* item = AsElement(element);
  if (!item || !text) return kErrInvalidArg;
  const TiXmlNode* first = item->FirstChild();
  const TiXmlText* child = first ? first->ToText() : nullptr;
  *text = child ? child->Value() : nullptr;
  return kOk;
}

ResultCode XmlGetAttribute(XmlNode element, const char* name, const char** value) {
  const TiXmlElement* item = AsElement(element);
  if (!item || !name || !value) return kErrInvalidArg;
  *value = item->Attribute(name);
  return *value ? kOk : kErrNoAttribute;
}

ResultCode XmlGetAttributeAt(XmlNode element, uint32_t index, const char** name,
                             const char** value) {
  const TiXmlElement* item = AsElement(element);
  if (!item || !name || !value) return kErrInvalidArg;
  const TiXmlAttribute* attribute = item->FirstAttribute();
  for (uint32_t i = 0; attribute && i < index; ++i) attribute = attribute->Next();
  if (!attribute) return kErrNotFound;
  *name = attribute->Name();
  *value = attribute->Value();
  return kOk;
}

ResultCode XmlNewDocument(XmlEncoding encoding, XmlNode* document) {
  if (!document) return kErrInvalidArg;
  const char* name = "";
  for (const EncodingName& entry : kEncodingNames) {
    if (entry.encoding == encoding) name = entry.name;
  }
  try {
    std::unique_ptr<TiXmlDocument> created(new TiXmlDocument);
    created->LinkEndChild(new TiXmlDeclaration("1.0", name, ""));
    *document = ToHandle(created.release());
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
}

ResultCode XmlAddChildElement(XmlNode parent, const char* name, const char* text,
                              XmlNode* element) {
  if (!parent || !name) return kErrInvalidArg;
  try {
    std::unique_ptr<TiXmlElement> created(new TiXmlElement(name));
    if (text) created->LinkEndChild(new TiXmlText(text));
    TiXmlElement* added = created.release();
    ToLibrary(parent)->LinkEndChild(added);
    if (element) *element = ToHandle(added);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
}

ResultCode XmlSetText(XmlNode element, const char* text) {
  TiXmlElement* item = AsElement(element);
  if (!item || !text) return kErrInvalidArg;
  try {
    if (TiXmlNode* first = item->FirstChild()) {
      first->SetValue(text);
    } else {
      item->LinkEndChild(new TiXmlText(text));
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
}
