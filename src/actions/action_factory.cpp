/*
 * Kinds live in a fixed array, filled in registration order; the default constructor fills it
 * through RegisterActionKinds. CreateAction scans the array from the start, so when two kinds
 * share a name, the one registered first wins. RegisterKind accepts duplicates.
 */
#include "actions/action_factory.h"

#include <cstring>

#include "base/text_buffer.h"
#include "script/script_node.h"

CActionFactory::CActionFactory() { RegisterActionKinds(this); }

CActionFactory::~CActionFactory() {
  for (uint32_t i = 0; i < kindCount_; ++i) kinds_[i] = Kind{};
  kindCount_ = 0;
}

int CActionFactory::RegisterKind(const char* elementName, ActionCreator creator) {
  if (kindCount_ >= kMaxKinds || !elementName || !*elementName || !creator) return 0;
  Kind& kind = kinds_[kindCount_];
  (void)BoundedCopy(kind.name, sizeof kind.name, elementName);  // names are cut to 64 bytes
  kind.creator = creator;
  ++kindCount_;
  return 1;
}

CAction* CActionFactory::CreateAction(CScriptNode* node) {
  const char* name = node ? node->GetName() : nullptr;
  if (!name) return nullptr;
  for (uint32_t i = 0; i < kindCount_; ++i) {
    if (std::strcmp(kinds_[i].name, name) == 0) return kinds_[i].creator(node);
  }
  return nullptr;
}
