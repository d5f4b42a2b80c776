// The user's language, as the setup script knows it.
#pragma once

#include <cstdint>

#include "base/result_codes.h"

enum LanguageCode : uint32_t {
  LangZhCn = 0,  // Simplified Chinese, "zh_cn"
  LangEnUs = 1,  // English and every language without texts of its own, "en_us"
  LangZhTw = 2,  // Traditional Chinese, "zh_tw"
  LangFrench = 3,
  LangRussian = 4,
  LangJapanese = 5,
  LangIndonesian = 6,
  LangGerman = 7,
  LangArabic = 8,
  LangKorean = 9,
  LangKazakh = 10,
};

// Maps a Windows language id (primary = id & 0x3FF, sublanguage = id >> 10).
LanguageCode LanguageCodeFromLangId(uint16_t langId);

// "zh_cn", "en_us" or "zh_tw": the languages setup has texts for. Every other
// code reads as "en_us".
const char* LanguageCodeText(LanguageCode code);

// Parses "zh_cn", "en_us" or "zh_tw" (any case); false for anything else.
bool LanguageCodeFromText(const char* text, LanguageCode* out);

