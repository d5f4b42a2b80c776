// Escaping of values substituted into the raw text of a script.
#pragma once

#include <cstddef>
#include <memory>

#include "base/result_codes.h"

// Bytes that EscapeXmlText makes of `length` bytes of `text`.
size_t EscapedXmlLength(const char* text, size_t length);

// Writes the escaped form of `length` bytes of `text` into `out`, which has
// room for EscapedXmlLength bytes (no terminating zero is written).
void EscapeXmlTextInto(const char* text, size_t length, char* out);

// A new zero-terminated text: the double quote becomes "&quot;", the
// apostrophe "&apos;", "<" "&lt;", ">" "&gt;", and "&" "&amp;" unless it
// already begins one of those five references. `out` stays null when `text`
// is null.
[[nodiscard]] ResultCode EscapeXmlText(const char* text, std::unique_ptr<char[]>* out);
