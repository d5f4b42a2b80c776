// CAction: the interface every action kind implements, and the conventions
// the kinds share when they read their element and describe themselves.
//
// The run loop creates an action through the factory, calls Describe and
// Execute (again on a retry) and destroys it. ReadAttributes reads the
// element once; later calls reuse what was read unless forced.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/dual_string.h"
#include "base/ref_object.h"
#include "base/result_codes.h"

class CPackedFiles;
class CScriptNode;
class CSetupContext;

class CAction : public CRefObject {
 public:
  // `node` is borrowed from the script model and may be null.
  explicit CAction(CScriptNode* node) : node_(node) {}

  // kErrInvalidArg without an element. With `force` other than 1 an action
  // whose attributes were read successfully before answers 0 at once.
  [[nodiscard]] virtual ResultCode ReadAttributes(int32_t force);

  // `descriptions` is the script's "ActionDescString" section. The text is
  // the kind's template with its placeholders replaced and its additions
  // appended; kErrNoTemplate (text untouched) when the section has none.
  [[nodiscard]] virtual ResultCode Describe(CScriptNode* descriptions, CSetupContext* context,
                              CDualString* text);

  // Does the kind's work. The context belongs to the interface; only File
  // reads it, for the package's files not yet written.
  [[nodiscard]] virtual ResultCode Execute(CSetupContext* context);

  // Whether the action, whose element names the extraction directory,
  // reads the package's files there only through `packed` (a copy from
  // it); otherwise the run loop writes them all out before it runs.
  virtual bool ReadsPackageOnlyThrough(CPackedFiles* packed) {
    (void)packed;
    return false;
  }

  // Whether what the action did, whatever its outcome, may have changed
  // file associations or the classes the shell reads: registry under a
  // Classes key, a .reg import, COM registration, a program of the script's
  // run. A quiet run tells the shell only then.
  virtual bool MayChangeAssociations() const { return false; }

  // The element name this kind is created for ("File", ...).
  virtual const char* KindName() const = 0;

  CScriptNode* Node() const { return node_; }
  bool AttributesValid() const { return attributesValid_; }

 protected:
  // Reads the kind's attributes in its fixed order; stops at the first
  // failure.
  [[nodiscard]] virtual ResultCode ReadKindAttributes() = 0;
  // Replaces the kind's placeholders in the template and appends its
  // additions.
  virtual void CompleteDescription(CDualString* text) const = 0;
  // The kind's work, once the attributes are read.
  [[nodiscard]] virtual ResultCode ExecuteKind() = 0;

  // The attribute conventions. A required text: kErrNoAttribute when
  // missing, kErrInvalidArg when empty. An optional text leaves `out` as it
  // was when missing. Booleans are "true" in any letter case; integers are
  // signed decimal; both take the default when missing.
  [[nodiscard]] ResultCode ReadRequiredText(const char* name, CDualString* out) const;
  void ReadOptionalText(const char* name, CDualString* out) const;
  bool ReadBool(const char* name, bool defaultValue) const;
  int32_t ReadInt(const char* name, int32_t defaultValue) const;

 private:
  CScriptNode* node_;
  bool attributesValid_ = false;
};

// One placeholder of a description template and its value.
struct Placeholder {
  const wchar_t* name;  // "$[src]", ...
  const wchar_t* value;
};

// Replaces every occurrence of each placeholder, in one pass from left to
// right: where several could start at one place the earlier listed wins,
// and an inserted value is never scanned again.
void ReplacePlaceholders(CDualString* text, std::initializer_list<Placeholder> placeholders);

// "true" or "false".
const wchar_t* BoolText(bool value);

// True for the exact "os" value "os64": the action is meant for 64-bit
// Windows only.
bool IsMeantFor64BitOnly(const CDualString& os);
