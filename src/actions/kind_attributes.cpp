/*
 * Keeps a table for each action kind, listing its attributes, how each is used and what form its
 * value takes, along with the checks that judge a value against a form. Kind builds each table's
 * entry with its length, and kKinds lists the entries for lookup by element name. IsValueOfForm,
 * DescribeForm and IsFormFaultFatal switch over the same forms, so a check, its message and its
 * severity stay in step. The form tests follow how the kinds parse values, so a value that passes
 * here is read the way it was written.
 */
#include "actions/kind_attributes.h"

#include <cstring>

#include "base/ascii.h"

namespace {

using Use = AttributeUse;
using Form = AttributeForm;

// Each kind's attributes in the order its ReadKindAttributes reads them.
constexpr KindAttribute kKillProcess[] = {
    {"Name", Use::kAlternative, Form::kText},
    {"Pid", Use::kAlternative, Form::kInt},
};
constexpr KindAttribute kStartProcess[] = {
    {"Src", Use::kRequired, Form::kText},
    {"CmdLine", Use::kOptional, Form::kText},
    {"Silent", Use::kOptional, Form::kBool},
    {"Wait", Use::kOptional, Form::kBool},
};
constexpr KindAttribute kFile[] = {
    {"Dest", Use::kRequired, Form::kText},   {"Src", Use::kRequired, Form::kText},
    {"Register", Use::kOptional, Form::kBool}, {"CmpVer", Use::kOptional, Form::kBool},
    {"os", Use::kOptional, Form::kOs},
};
constexpr KindAttribute kDelFile[] = {
    {"Src", Use::kRequired, Form::kText},
    {"Unregister", Use::kOptional, Form::kBool},
    {"os", Use::kOptional, Form::kOs},
};
constexpr KindAttribute kDelDir[] = {
    {"Src", Use::kRequired, Form::kText},
    {"CheckIsEmpty", Use::kOptional, Form::kBool},
};
constexpr KindAttribute kCreateShortcut[] = {
    {"RootPath", Use::kRequired, Form::kText}, {"Name", Use::kRequired, Form::kText},
    {"Src", Use::kRequired, Form::kText},      {"SubDirName", Use::kOptional, Form::kText},
    {"Icon", Use::kOptional, Form::kText},     {"CmdLine", Use::kOptional, Form::kText},
    {"Index", Use::kOptional, Form::kInt},
};
// ValueType is read as optional, but AddRegister fails on anything other than its three types,
// hence kNeededToRun.
constexpr KindAttribute kAddRegister[] = {
    {"Root", Use::kRequired, Form::kRootKey},
    {"SubKey", Use::kRequired, Form::kText},
    {"ValueName", Use::kOptional, Form::kText},
    {"ValueType", Use::kNeededToRun, Form::kRegValueType},
    {"ValueData", Use::kRequired, Form::kRegValueData},
    {"Key64", Use::kOptional, Form::kBool},
    {"os", Use::kOptional, Form::kOs},
};
constexpr KindAttribute kRunRegFile[] = {
    {"Src", Use::kRequired, Form::kText},
    {"Key64", Use::kOptional, Form::kBool},
    {"os", Use::kOptional, Form::kOs},
};
constexpr KindAttribute kDelRegister[] = {
    {"Root", Use::kRequired, Form::kRootKey},  {"SubKey", Use::kRequired, Form::kText},
    {"ValueName", Use::kOptional, Form::kText}, {"Key64", Use::kOptional, Form::kBool},
    {"os", Use::kOptional, Form::kOs},
};
constexpr KindAttribute kTrustedSite[] = {
    {"Url", Use::kRequired, Form::kText},
};
// StoreName may be left out but not given empty, which matches how CRegCertFileAction reads it.
constexpr KindAttribute kRegCertFile[] = {
    {"Src", Use::kRequired, Form::kText},
    {"StoreName", Use::kNonEmptyIfPresent, Form::kText},
};
// The CertType and KeySpec forms accept any text that holds the capital words somewhere, the same
// way MaskOf finds them.
constexpr KindAttribute kUnRegCert[] = {
    {"StoreName", Use::kRequired, Form::kText}, {"CertType", Use::kRequired, Form::kCertTypes},
    {"KeySpec", Use::kRequired, Form::kKeySpecs}, {"CspName", Use::kOptional, Form::kText},
    {"CntName", Use::kOptional, Form::kText},
};
constexpr KindAttribute kSetAppTaskScheduler[] = {
    {"Name", Use::kRequired, Form::kText},
    {"Type", Use::kRequired, Form::kTaskType},
    {"Param", Use::kNonEmptyIfPresent, Form::kText},
    {"AppPath", Use::kRequiredToCreate, Form::kText},
    {"Description", Use::kOptional, Form::kText},
    {"Interval", Use::kRequiredToCreate, Form::kMinutes},
};

template <size_t N>
constexpr KindAttributes Kind(const char* name, const KindAttribute (&attributes)[N]) {
  // The count is taken from the array's length, so a table can grow without a separate count to
  // keep in step.
  return {name, attributes, static_cast<uint32_t>(N)};
}

// AddTrustedSite and DelTrustedSite share one table, since both read only Url.
const KindAttributes kKinds[] = {
    Kind("KillProcess", kKillProcess),
    Kind("StartProcess", kStartProcess),
    Kind("File", kFile),
    Kind("DelFile", kDelFile),
    Kind("DelDir", kDelDir),
    Kind("CreateShortcut", kCreateShortcut),
    Kind("AddRegister", kAddRegister),
    Kind("RunRegFile", kRunRegFile),
    Kind("DelRegister", kDelRegister),
    Kind("AddTrustedSite", kTrustedSite),
    Kind("DelTrustedSite", kTrustedSite),
    Kind("RegCertFile", kRegCertFile),
    Kind("UnRegCert", kUnRegCert),
    Kind("SetAppTaskScheduler", kSetAppTaskScheduler),
};

// These are compared exactly with strcmp, so "hkey_current_user" or "HKCU" fails the form.
const char* const kRootKeyNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                     "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
const char* const kRegValueTypes[] = {"REG_SZ", "REG_DWORD", "REG_BINARY"};
const char* const kTaskTypes[] = {"Create", "Delete", "Run", "End"};

template <size_t N>
bool IsOneOf(const char* value, const char* const (&words)[N]) {
  for (const char* word : words) {
    if (std::strcmp(value, word) == 0) return true;
  }
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole value is a number: what the kinds read as one ("%d" after
// blanks) with nothing left over that they would silently drop.
bool IsDecimal(const char* value, bool allowSign) {
  while (*value == ' ' || *value == '\t') ++value;
  // One sign is allowed after leading blanks, only for kInt; "+" alone fails at the digit test
  // below.
  if (allowSign && (*value == '+' || *value == '-')) ++value;
  if (!IsDigit(*value)) return false;
  while (IsDigit(*value)) ++value;
  // Anything after the digits fails, even a trailing blank: " 12" passes, but "12 " and "12abc" do
  // not.
  return *value == '\0';
}

// Accepts unsigned decimals with at least one non-zero digit: "007" passes, while "0" and "000"
// fail.
bool IsPositiveDecimal(const char* value) {
  if (!IsDecimal(value, false)) return false;
  for (; *value; ++value) {
    if (*value >= '1' && *value <= '9') return true;
  }
  return false;
}

bool IsHexBytes(const char* value) {
  const size_t length = std::strlen(value);
  // Only whole bytes pass: "abc" fails on its length before any digit is looked at, and either
  // letter case is accepted.
  if (length % 2 != 0) return false;
  for (; *value; ++value) {
    const char c = AsciiToLower(*value);
    if (!IsDigit(c) && !(c >= 'a' && c <= 'f')) return false;
  }
  return true;
}

// This is a case-sensitive substring test, so "rsa" holds no word while "RSA|SM2" holds two.
bool HasWord(const char* value, const char* word) { return std::strstr(value, word) != nullptr; }

bool IsType(const char* valueType, const char* expected) {
  // A missing ValueType (null) matches no type, so its data is judged as text.
  return valueType && std::strcmp(valueType, expected) == 0;
}

}  // namespace

const KindAttribute* KindAttributes::Find(const char* name) const {
  // Walks the attributes through begin and end, and the first exact, case-sensitive name match
  // wins.
  for (const KindAttribute& attribute : *this) {
    if (std::strcmp(attribute.name, name) == 0) return &attribute;
  }
  return nullptr;
}

const KindAttributes* AllKindAttributes(size_t* count) {
  *count = sizeof kKinds / sizeof kKinds[0];
  return kKinds;
}

const KindAttributes* FindKindAttributes(const char* elementName) {
  // A null name finds no kind instead of reaching strcmp.
  if (!elementName) return nullptr;
  for (const KindAttributes& kind : kKinds) {
    if (std::strcmp(kind.elementName, elementName) == 0) return &kind;
  }
  return nullptr;
}

bool IsValueOfForm(AttributeForm form, const char* value, const char* valueType) {
  // A null value fails every form, even kText.
  if (!value) return false;
  switch (form) {
    case Form::kText: return true;
    case Form::kBool:
      return AsciiEqualsIgnoreCase(value, "true") || AsciiEqualsIgnoreCase(value, "false");
    case Form::kInt: return IsDecimal(value, true);
    // Only an exactly empty value or lowercase "os64" passes; "OS64" fails.
    case Form::kOs: return !*value || std::strcmp(value, "os64") == 0;
    case Form::kRootKey: return IsOneOf(value, kRootKeyNames);
    case Form::kRegValueType: return IsOneOf(value, kRegValueTypes);
    case Form::kRegValueData:
      // The data's form follows the element's ValueType: REG_DWORD wants a signed decimal,
      // REG_BINARY wants hex pairs, and REG_SZ or an unknown type accepts anything.
      if (IsType(valueType, "REG_DWORD")) return IsDecimal(value, true);
      if (IsType(valueType, "REG_BINARY")) return IsHexBytes(value);
      return true;
    case Form::kTaskType: return IsOneOf(value, kTaskTypes);
    case Form::kMinutes: return IsPositiveDecimal(value);
    case Form::kCertTypes: return HasWord(value, "RSA") || HasWord(value, "SM2");
    case Form::kKeySpecs: return HasWord(value, "KEYEXCHANGE") || HasWord(value, "SIGNATURE");
  }
  // Reached only for a value outside the enumeration.
  return false;
}

// The branches mirror IsValueOfForm's, so the message names what that check wanted for the same
// valueType.
const char* DescribeForm(AttributeForm form, const char* valueType) {
  switch (form) {
    case Form::kText: return "text";
    case Form::kBool: return "\"true\" or \"false\"";
    case Form::kInt: return "a decimal number";
    case Form::kOs: return "empty or \"os64\"";
    case Form::kRootKey:
      return "HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS or "
             "HKEY_CURRENT_CONFIG, spelled out in capitals";
    case Form::kRegValueType: return "REG_SZ, REG_DWORD or REG_BINARY, in capitals";
    case Form::kRegValueData:
      if (IsType(valueType, "REG_DWORD")) return "a decimal number for REG_DWORD";
      if (IsType(valueType, "REG_BINARY")) {
        return "pairs of hexadecimal digits for REG_BINARY";
      }
      return "text";
    case Form::kTaskType: return "Create, Delete, Run or End, letter case as shown";
    case Form::kMinutes: return "a positive decimal number of minutes";
    case Form::kCertTypes: return "RSA, SM2 or both (RSA|SM2)";
    case Form::kKeySpecs: return "KEYEXCHANGE, SIGNATURE or both (KEYEXCHANGE|SIGNATURE)";
  }
  return "text";
}

// For kRegValueData only REG_BINARY is fatal: a malformed REG_DWORD number is still written, and
// other types take any text.
bool IsFormFaultFatal(AttributeForm form, const char* valueType) {
  switch (form) {
    case Form::kRegValueData:  // bytes that do not parse fail; a number is read as 0
      return IsType(valueType, "REG_BINARY");
    case Form::kRootKey:       // the registry kinds fail
    case Form::kRegValueType:  // AddRegister fails
    case Form::kTaskType:      // an unknown type neither creates nor removes
    case Form::kMinutes:       // a task without an interval is not made
    case Form::kCertTypes:     // nothing to remove
    case Form::kKeySpecs:
      return true;
    case Form::kText:
    case Form::kBool:
    case Form::kInt:
    case Form::kOs:
      return false;
  }
  return false;
}
