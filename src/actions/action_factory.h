// CActionFactory: maps the element names of the setup script to action
// kinds. The kinds are registered when the factory is constructed, in the
// order of action_kinds.cpp, which is the order of the lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "base/ref_object.h"

class CAction;
class CScriptNode;

// Allocates and constructs an action for the element, or answers null when
// memory runs out.
using ActionCreator = CAction* (*)(CScriptNode* node);

// The creator of every kind: a kind is constructed from its element.
template <typename Kind>
CAction* CreateActionOf(CScriptNode* node) {
  return new (std::nothrow) Kind(node);
}

class CActionFactory : public CRefObject {
 public:
  static constexpr size_t kMaxKinds = 256;
  static constexpr size_t kMaxNameBytes = 64;

  // Registers every kind this program has.
  CActionFactory();
  // A factory without kinds, for tests.
  struct Empty {};
  explicit CActionFactory(Empty) {}
  ~CActionFactory() override;

  // 1 when added; 0, with nothing changed, when all entries are taken, the
  // name is null or empty, or the creator is null. The name is copied and
  // cut to 64 bytes.
  int RegisterKind(const char* elementName, ActionCreator creator);

  // A new action for the element, owned by the caller; null for a nameless
  // element, a name no kind has (compared exactly, letter case included) or
  // no memory.
  virtual CAction* CreateAction(CScriptNode* node);

  uint32_t KindCount() const { return kindCount_; }

 private:
  struct Kind {
    char name[kMaxNameBytes + 1];
    ActionCreator creator;
  };

  uint32_t kindCount_ = 0;
  Kind kinds_[kMaxKinds] = {};
};

// Registers the built kinds with `factory`, in lookup order. Defined by
// action_kinds.cpp.
void RegisterActionKinds(CActionFactory* factory);
