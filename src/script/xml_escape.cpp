/*
 * Turns text into its XML-escaped form in two passes that must agree byte for byte:
 * EscapedXmlLength measures and EscapeXmlTextInto writes, and both decide each byte through
 * ReplacementAt. EscapeXmlText joins them, sizing one buffer from the first pass and
 * zero-terminating it after the second.
 */
#include "script/xml_escape.h"

#include <cstring>
#include <new>

namespace {

// An ampersand that already begins one of these five is copied as it is, so text that is already
// escaped is not escaped a second time.
constexpr const char* kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};

bool BeginsReference(const char* text, size_t length) {
  for (const char* reference : kReferences) {
    const size_t referenceLength = std::strlen(reference);
    // The length check keeps memcmp inside the remaining bytes, so a cut-off reference such as a
    // trailing "&am" does not match and its ampersand becomes "&amp;".
    if (length >= referenceLength && std::memcmp(text, reference, referenceLength) == 0) {
      return true;
    }
  }
  return false;
}

// The replacement for text[0], or null when the byte is copied as it is.
const char* ReplacementAt(const char* text, size_t length) {
  switch (text[0]) {
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    // Example: "&lt;x" is kept as it is, while "&x" becomes "&amp;x".
    case '&': return BeginsReference(text, length) ? nullptr : "&amp;";
    default: return nullptr;
  }
}

}  // namespace

size_t EscapedXmlLength(const char* text, size_t length) {
  size_t escaped = 0;
  for (size_t i = 0; i < length; ++i) {
    const char* replacement = ReplacementAt(text + i, length - i);
    escaped += replacement ? std::strlen(replacement) : 1;
  }
  return escaped;
}

void EscapeXmlTextInto(const char* text, size_t length, char* out) {
  for (size_t i = 0; i < length; ++i) {
    if (const char* replacement = ReplacementAt(text + i, length - i)) {
      const size_t replacementLength = std::strlen(replacement);
      std::memcpy(out, replacement, replacementLength);
      out += replacementLength;
    } else {
      *out++ = text[i];
    }
  }
}

ResultCode EscapeXmlText(const char* text, std::unique_ptr<char[]>* out) {
  if (!out) return kErrInvalidArg;
  out->reset();
  if (!text) return kOk;
  const size_t length = std::strlen(text);
  const size_t escapedLength = EscapedXmlLength(text, length);
  // One extra byte for the terminating zero. The nothrow form turns a failed allocation into
  // kErrNoMemory instead of an exception.
  std::unique_ptr<char[]> escaped(new (std::nothrow) char[escapedLength + 1]);
  if (!escaped) return kErrNoMemory;
  EscapeXmlTextInto(text, length, escaped.get());
  escaped[escapedLength] = 0;
  *out = std::move(escaped);
  return kOk;
}
