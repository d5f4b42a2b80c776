// The attributes of every action kind: which the kind reads from its
// element, which it cannot do without, and what form their values take.
//
// One table serves the kinds (a test holds each kind's reading to its
// table) and `setup-pack check`, which judges a script by it before it
// ships. Portable: the checker runs on the build host.
#pragma once

#include <cstddef>
#include <cstdint>

// How a kind treats an attribute that is missing or empty.
enum class AttributeUse : uint8_t {
  kRequired,           // missing: kErrNoAttribute; empty: kErrInvalidArg
  kOptional,           // missing: the kind's default
  kNonEmptyIfPresent,  // may be left out, but not given empty
  // Read as optional, but the kind's work fails or does nothing without a
  // valid value (AddRegister's "ValueType").
  kNeededToRun,
  // Required when the kind's "Type" is exactly "Create", otherwise as
  // kNonEmptyIfPresent (SetAppTaskScheduler).
  kRequiredToCreate,
  // One of the kind's alternatives must be given (KillProcess: a "Name", or
  // else a non-zero "Pid").
  kAlternative,
};

// What a value must look like to mean what the packager wrote.
enum class AttributeForm : uint8_t {
  kText,
  kBool,          // "true" or "false", any letter case; anything else reads as false
  kInt,           // a signed decimal number
  kOs,            // empty or "os64"
  kRootKey,       // a predefined root key's full name, exact
  kRegValueType,  // "REG_SZ", "REG_DWORD" or "REG_BINARY", exact
  kRegValueData,  // text, a number or hexadecimal bytes as "ValueType" says
  kTaskType,      // "Create", "Delete", "Run" or "End", exact
  kMinutes,       // a positive decimal number of minutes
  kCertTypes,     // holds "RSA", "SM2" or both
  kKeySpecs,      // holds "KEYEXCHANGE", "SIGNATURE" or both
};

struct KindAttribute {
  const char* name;
  AttributeUse use;
  AttributeForm form;
};

struct KindAttributes {
  const char* elementName;
  const KindAttribute* attributes;
  uint32_t count;

  const KindAttribute* begin() const { return attributes; }
  const KindAttribute* end() const { return attributes + count; }
  // The attribute named exactly `name`, or null.
  const KindAttribute* Find(const char* name) const;
};

// Every kind, in the order the factory registers them.
const KindAttributes* AllKindAttributes(size_t* count);
// The kind of this element name (exact, letter case included), or null.
const KindAttributes* FindKindAttributes(const char* elementName);

// Whether `value` (script text after expansion) has the form. kRegValueData
// needs the element's "ValueType" in `valueType` (null when missing).
bool IsValueOfForm(AttributeForm form, const char* value, const char* valueType = nullptr);
// What the form asks for, for messages: "\"true\" or \"false\"", ...
const char* DescribeForm(AttributeForm form, const char* valueType = nullptr);
// True when a value not of its form makes the kind fail or do nothing; false
// when the kind goes on with a default or a reading the packager may not
// have meant.
bool IsFormFaultFatal(AttributeForm form, const char* valueType = nullptr);
