#include "action_script.h"

#include "base/codepage.h"

namespace action_test {

ActionScript::ActionScript(const std::string& actions, const std::string& descriptions) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>"
                           "<ActionDescString>" + descriptions + "</ActionDescString>"
                           "<Action name=\"Insall\">" + actions + "</Action></Config>\n";
  if (script_.LoadText(text.data(), text.size()) != kOk || script_.Expand() != kOk) return;
  list_ = script_.FindElement("Action", "Insall");
  descriptions_ = script_.FindElement("ActionDescString", nullptr);
}

CScriptNode* ActionScript::Action(uint32_t index) const {
  return list_ ? list_->ChildAt(index) : nullptr;
}

std::string Utf8(const std::wstring& text) {
  std::string out;
  WideToMultiByte(kCodePageUtf8, text.c_str(), text.size(), &out);
  return out;
}

}  // namespace action_test
