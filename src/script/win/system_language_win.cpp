#include "script/system_language.h"

LanguageCode CurrentSystemLanguage() {
  LanguageCode code = LangEnUs;
  GetSystemLanguageCode(&code);
  return code;
}
