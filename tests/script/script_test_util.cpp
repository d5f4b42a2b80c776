/*
 * Builds and reads scripts for the script tests. ConfigScript wraps a body into a whole Config
 * document with a UTF-8 declaration, LoadScript parses it into a CSetupScript for one language
 * without expanding it, and Value reads a dictionary entry back as wide text.
 */
#include "script_test_util.h"

#include <gtest/gtest.h>

namespace script_test {

std::string DataPath(const char* name) {
#ifdef _WIN32
  // Wine shows the host's root as drive Z:.
  return std::string("Z:") + SCRIPT_TEST_DATA_DIR + "/" + name;
#else
  return std::string(SCRIPT_TEST_DATA_DIR) + "/" + name;
#endif
}

std::string ConfigScript(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>" + body + "</Config>\n";
}

std::unique_ptr<CSetupScript> LoadScript(const std::string& text, LanguageCode language) {
  std::unique_ptr<CSetupScript> script(new CSetupScript(language));
  EXPECT_EQ(kOk, script->LoadText(text.data(), text.size())) << text;
  return script;
}

std::wstring Value(const CSetupScript& script, const char* key) {
  CDualString value;
  // Any result other than kOk maps to "<missing>", so a failed lookup never equals an expected
  // value, not even the empty string.
  if (script.GetString(key, &value) != kOk) return L"<missing>";
  return value.WideString();
}


}  // namespace script_test
