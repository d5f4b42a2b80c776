// Arbitrary bytes as a setup script: load, define the macros of a fixed
// machine, expand, then read values and walk every element found.
#include <cstddef>
#include <cstdint>

#include "script/path_macros.h"
#include "script/setup_script.h"

namespace {

const char* const kKeys[] = {"ProductCode", "ProductName", "Publisher", "Version",
                             "InstallDir",  "pf",          "srcroot",   "language"};

// Calls each node reader with fixed names and discards the results. The loop's cursor is held by
// the parent node, while the recursive call iterates the child's own.
void Walk(CScriptNode* node, int depth) {
  CDualString text;
  node->GetLocalizedText(&text);
  (void)node->GetAttribute("name", &text);
  node->GetAttributeInt("wait", 0);
  node->GetAttributeBool("Key64", false);
  node->GetAttributeRaw("os", "");
  node->FindChild("en_us");
  for (CScriptNode* child = node->First(); child; child = node->Next()) Walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSetupScript script(LangEnUs);
  if (script.LoadText(data, size) != kOk) return 0;
  CStandardFolders folders(true);
  // The result is ignored, so a failed definition still goes on to Expand.
  script.DefinePathMacros("C:\\Temp\\BrannicV2Package_00000000\\", &folders);
  ScriptFailure failure;
  (void)script.Expand(&failure);
  CDualString value;
  // Values and elements are read whether or not Expand succeeded, so the readers also run on a
  // model left by a failed expansion.
  for (const char* key : kKeys) (void)script.GetString(key, &value);
  for (const char* list : {"Insall", "Uninstall", "Install Finish", "Uninstall Finish"}) {
    if (auto node = script.FindElement("Action", list)) Walk(node.get(), 0);
  }
  if (auto descriptions = script.FindElement("ActionDescString", nullptr)) {
    Walk(descriptions.get(), 0);
  }
  return 0;
}
