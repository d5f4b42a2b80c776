/*
 * Reads and runs AddRegister. Root, SubKey and ValueName pick the value, ValueType picks how
 * ValueData is turned into bytes, and WriteRegValue writes them in the view that Key64 selects.
 * JoinedRegistryPath also serves DelRegister's description.
 */
#include "actions/registry/win/add_register_action.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "actions/registry/win/classes_key.h"
#include "actions/win/target_windows.h"
#include "base/win/registry.h"
#include "script/script_node.h"

namespace {

// Gives the value of one hexadecimal digit in either letter case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::wstring JoinedRegistryPath(const CDualString& root, const CDualString& subKey,
                               const CDualString& valueName) {
  // An empty value name still leaves the last backslash, as in "HKEY_CURRENT_USER\Software\".
  return std::wstring(root.Wide()) + L"\\" + subKey.Wide() + L"\\" + valueName.Wide();
}

bool ParseHexBytes(const char* text, std::string* bytes) {
  const size_t length = std::strlen(text);
  if (length % 2 != 0) return false;
  std::string parsed;
  parsed.reserve(length / 2);
  for (size_t i = 0; i < length; i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    // Two digits make one byte, high digit first: "1f" gives 1 << 4 | 15 = 31.
    parsed.push_back(static_cast<char>(high << 4 | low));
  }
  // The bytes are built in a local first, so a failure part way through leaves the caller's string
  // unchanged.
  bytes->swap(parsed);
  return true;
}

// A failed ValueData is the result, but Key64 and "os" are read anyway.
ResultCode CAddRegisterAction::ReadKindAttributes() {
  ResultCode result = ReadRequiredText("Root", &root_);
  if (result != kOk) return result;
  result = ReadRequiredText("SubKey", &subKey_);
  if (result != kOk) return result;
  ReadOptionalText("ValueName", &valueName_);
  ReadOptionalText("ValueType", &valueType_);
  const ResultCode data = ReadRequiredText("ValueData", &valueData_);
  key64_ = ReadBool("Key64", false);
  ReadOptionalText("os", &os_);
  return data;
}

void CAddRegisterAction::CompleteDescription(CDualString* text) const {
  const std::wstring path = JoinedRegistryPath(root_, subKey_, valueName_);
  ReplacePlaceholders(text, {{L"$[path]", path.c_str()}});
}

ResultCode CAddRegisterAction::ExecuteKind() {
  // An action meant for other Windows succeeds without writing anything.
  if (IsMeantForOtherWindows(os_)) return kOk;
  const HKEY root = ParseRootKeyName(root_.Wide());
  if (!root) return kErrInvalidArg;
  RegValueRef ref;
  ref.root = root;
  ref.subKey = subKey_.Wide();
  ref.valueName = valueName_.Wide();
  ref.use64 = key64_;

  // Type names compare exactly, so "reg_sz" falls through to kErrInvalidArg.
  const char* type = valueType_.Narrow();
  if (std::strcmp(type, "REG_SZ") == 0) {
    // The characters without their terminator.
    return WriteRegValue(ref, REG_SZ, reinterpret_cast<const BYTE*>(valueData_.Wide()),
                         static_cast<DWORD>(valueData_.WideLength() * sizeof(wchar_t)));
  }
  if (std::strcmp(type, "REG_DWORD") == 0) {
    // atoi gives 0 for text that is not a number, and a negative value wraps around: "-1" becomes
    // 0xFFFFFFFF.
    const DWORD number = static_cast<DWORD>(std::atoi(valueData_.Narrow()));
    // The number is stored little-endian, low byte first: 258 gives 02 01 00 00.
    const BYTE bytes[4] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                           static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)};
    return WriteRegValue(ref, REG_DWORD, bytes, sizeof bytes);
  }
  if (std::strcmp(type, "REG_BINARY") == 0) {
    std::string bytes;
    if (!ParseHexBytes(valueData_.Narrow(), &bytes)) return kErrInvalidArg;
    return WriteRegValue(ref, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
  }
  return kErrInvalidArg;
}

bool CAddRegisterAction::MayChangeAssociations() const { return NamesClassesKey(root_, subKey_); }
