// Helpers shared by the script tests.
#pragma once

#include <memory>
#include <string>

#include "script/setup_script.h"

namespace script_test {

// The path of a fixture script under tests/script/data, for Load.
std::string DataPath(const char* name);

// `body` after a UTF-8 declaration, wrapped in <Config>...</Config>.
std::string ConfigScript(const std::string& body);

// A script loaded from text with a fixed language; Expand not yet run.
std::unique_ptr<CSetupScript> LoadScript(const std::string& text,
                                         LanguageCode language = LangEnUs);

// GetString's wide text, or "<missing>" when the key is not defined.
std::wstring Value(const CSetupScript& script, const char* key);

}  // namespace script_test
