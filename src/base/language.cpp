/*
 * Maps Windows language ids and setup's language texts to LanguageCode. Chinese is split by
 * sublanguage, eight more primary languages come from a table, and every other id falls back to
 * English. Only the three codes LanguageCodeText spells can come back from text.
 */
#include "base/language.h"

#include <initializer_list>

#include "base/ascii.h"

namespace {

constexpr uint16_t kPrimaryChinese = 0x04;

struct PrimaryLanguage {
  uint16_t primary;
  LanguageCode code;
};

constexpr PrimaryLanguage kPrimaryLanguages[] = {
    {0x0C, LangFrench}, {0x19, LangRussian}, {0x11, LangJapanese}, {0x21, LangIndonesian},
    {0x07, LangGerman}, {0x01, LangArabic},  {0x12, LangKorean},   {0x3F, LangKazakh},
};

}  // namespace

LanguageCode LanguageCodeFromLangId(uint16_t langId) {
  // For example, 0x0804 gives primary 0x04 and sublanguage 2, so LangZhCn; 0x0404 gives
  // sublanguage 1, so LangZhTw.
  const uint16_t primary = langId & 0x3FF;
  const uint16_t sublanguage = langId >> 10;
  if (primary == kPrimaryChinese) {
    switch (sublanguage) {
      case 2: return LangZhCn;                                   // PRC
      case 1: case 3: case 4: case 5: return LangZhTw;           // Taiwan, HK, Singapore, Macao
      default: return LangEnUs;
    }
  }
  for (const PrimaryLanguage& entry : kPrimaryLanguages) {
    if (entry.primary == primary) return entry.code;
  }
  return LangEnUs;
}

const char* LanguageCodeText(LanguageCode code) {
  switch (code) {
    case LangZhCn: return "zh_cn";
    case LangZhTw: return "zh_tw";
    default: return "en_us";
  }
}

bool LanguageCodeFromText(const char* text, LanguageCode* out) {
  if (!text || !out) return false;
  // The eight table languages are not candidates, so no text parses to them.
  for (LanguageCode code : {LangZhCn, LangEnUs, LangZhTw}) {
    if (AsciiEqualsIgnoreCase(text, LanguageCodeText(code))) {
      *out = code;
      return true;
    }
  }
  return false;
}
