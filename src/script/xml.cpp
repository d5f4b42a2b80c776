#include "script/xml.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>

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
constexpr int kMaxElementDepth = 500;

bool StartsWith(const char* text, const char* prefix, bool ignoreCase) {
  for (; *prefix; ++text, ++prefix) {
    if (ignoreCase ? AsciiToLower(*text) != *prefix : *text != *prefix) return false;
  }
  return true;
}

const char* SkipPast(const char* text, const char* end) {
  const char* found = std::strstr(text, end);
  return found ? found + std::strlen(end) : text + std::strlen(text);
}

const char* SkipTo(const char* text, char stop) {
  const char* found = std::strchr(text, stop);
  return found ? found : text + std::strlen(text);
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool StartsElementName(unsigned char c) { return c >= 127 || c == '_' || std::isalpha(c); }

// Skips an attribute value at `text` (after "="): to the matching quote, or
// over an unquoted value.
const char* SkipAttributeValue(const char* text) {
  while (IsXmlSpace(*text)) ++text;
  if (*text == '"' || *text == '\'') {
    const char* close = SkipTo(text + 1, *text);
    return *close ? close + 1 : close;
  }
  while (*text && !IsXmlSpace(*text) && *text != '/' && *text != '>') ++text;
  return text;
}

// The declaration reads quoted values only for its three known attributes.
const char* SkipDeclaration(const char* text) {
  text += 5;  // "<?xml"
  while (*text && *text != '>') {
    while (IsXmlSpace(*text)) ++text;
    if (StartsWith(text, "version", true) || StartsWith(text, "encoding", true) ||
        StartsWith(text, "standalone", true)) {
      text = SkipTo(text, '=');
      if (*text) text = SkipAttributeValue(text + 1);
    } else {
      while (*text && *text != '>' && !IsXmlSpace(*text)) ++text;
    }
  }
  return *text ? text + 1 : text;
}

// Skips a start tag; `opened` tells whether it opens content ("/>" does not).
const char* SkipStartTag(const char* text, bool* opened) {
  for (++text; *text; ++text) {
    if (*text == '"' || *text == '\'') {
      text = SkipTo(text + 1, *text);
      if (!*text) break;
    } else if (*text == '>') {
      *opened = text[-1] != '/';
      return text + 1;
    }
  }
  *opened = false;
  return text;
}

// Follows the parser's own reading of markup closely enough to tell an upper
// bound of the element nesting it would build.
bool NestsTooDeep(const char* text) {
  int depth = 0;
  while (*(text = SkipTo(text, '<'))) {
    if (StartsWith(text, "<?xml", true)) {
      text = SkipDeclaration(text);
    } else if (StartsWith(text, "<!--", false)) {
      text = SkipPast(text, "-->");
    } else if (StartsWith(text, "<![CDATA[", false)) {
      text = SkipPast(text, "]]>");
    } else if (text[1] == '/') {
      if (depth > 0) --depth;
      text = SkipTo(text, '>');
    } else if (StartsElementName(static_cast<unsigned char>(text[1]))) {
      bool opened = false;
      text = SkipStartTag(text, &opened);
      if (opened && ++depth > kMaxElementDepth) return true;
    } else {
      text = SkipTo(text + 1, '>');
    }
  }
  return false;
}

void ReportParseError(const TiXmlDocument& document, XmlParseError* error) {
  if (!error) return;
  error->row = document.ErrorRow() > 0 ? document.ErrorRow() : 0;
  error->column = document.ErrorCol() > 0 ? document.ErrorCol() : 0;
  (void)BoundedCopy(error->description, sizeof error->description,
              document.ErrorDesc() ? document.ErrorDesc() : "");
}

ResultCode ParseTerminated(const char* text, XmlNode* document, XmlParseError* error) {
  if (NestsTooDeep(text)) {
    if (error) {
      *error = XmlParseError();
      (void)BoundedCopy(error->description, sizeof error->description,
                        "Elements nested too deeply.");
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
