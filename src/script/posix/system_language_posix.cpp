/*
 * Outside Windows the system language is always US English.
 */
#include "script/system_language.h"

LanguageCode CurrentSystemLanguage() { return LangEnUs; }
