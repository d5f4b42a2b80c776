// Arbitrary bytes through the XML interface alone: parse, read every node,
// and rebuild the tree in a new document.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/xml.h"

namespace {

void Copy(XmlNode from, XmlNode to, int depth) {
  uint32_t count = 0;
  // The first call only counts the children. A zero count returns here, which also keeps count - 1
  // below from wrapping around.
  if (XmlListChildElements(from, nullptr, &count) != kOk || count == 0) return;
  std::vector<XmlNode> children(count);
  // One slot short of the count, to drive the too-small path; that result is discarded before the
  // real call.
  uint32_t tooSmall = count - 1;
  (void)XmlListChildElements(from, children.data(), &tooSmall);
  if (XmlListChildElements(from, children.data(), &count) != kOk) return;
  for (XmlNode child : children) {
    const char* name = nullptr;
    const char* text = nullptr;
    XmlGetName(child, &name);
    XmlGetText(child, &text);
    const char* attributeName = nullptr;
    const char* attributeValue = nullptr;
    // Attributes are enumerated by index until the call stops returning kOk, and each one is then
    // looked up again by name.
    for (uint32_t i = 0; XmlGetAttributeAt(child, i, &attributeName, &attributeValue) == kOk; ++i) {
      (void)XmlGetAttribute(child, attributeName, &attributeValue);
    }
    XmlNode copy = nullptr;
    if (XmlAddChildElement(to, name, nullptr, &copy) != kOk) return;
    if (text) (void)XmlSetText(copy, text);
    Copy(child, copy, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XmlNode document = nullptr;
  XmlParseError error;
  if (XmlParseBuffer(reinterpret_cast<const char*>(data), size, &document, &error) != kOk) return 0;
  XmlEncoding encoding = XmlEncodingOther;
  (void)XmlGetEncoding(document, &encoding);
  XmlNode rebuilt = nullptr;
  if (XmlNewDocument(encoding, &rebuilt) == kOk) {
    Copy(document, rebuilt, 0);
    // Both trees are released, the copy first and then the parsed document.
    XmlRelease(rebuilt);
  }
  XmlRelease(document);
  return 0;
}
