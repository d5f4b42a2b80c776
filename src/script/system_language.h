// The user's language for the script's texts.
#pragma once

#include "base/language.h"

// The system default language on Windows; English on other hosts, where the
// packaging tool and tests choose a language explicitly.
LanguageCode CurrentSystemLanguage();
