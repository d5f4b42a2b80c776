// Locale-independent ASCII helpers for names, switches and keywords.
#pragma once

#include <cstddef>

template <typename Char>
constexpr Char AsciiToLower(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

// Compares ignoring ASCII letter case; null equals only null.
template <typename Char>
bool AsciiEqualsIgnoreCase(const Char* a, const Char* b) {
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b) {
    if (AsciiToLower(*a) != AsciiToLower(*b)) return false;
  }
  return *a == *b;
}
