#include "script/system_language.h"

#include "base/win/system_info.h"

LanguageCode CurrentSystemLanguage() {
  LanguageCode code = LangEnUs;
  (void)GetSystemLanguageCode(&code);  // English stays when it fails
  return code;
}
