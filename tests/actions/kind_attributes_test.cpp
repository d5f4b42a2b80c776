/*
 * Checks the attribute tables that describe each action kind's element. The first test runs
 * IsValueOfForm over a table of values and the verdict each should get for its form. The second
 * checks that AllKindAttributes holds 14 kinds whose element names and attribute names are unique,
 * and that each lookup returns the very table entry it names.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "actions/kind_attributes.h"

namespace {

using Form = AttributeForm;

// valueType is null except for kRegValueData, where it names the registry type that the data must
// suit.
struct FormCase {
  Form form;
  const char* value;
  const char* valueType;
  bool valid;
};

// Only the kRegValueData rows depend on valueType: REG_DWORD data must be plain decimal, so "0x10"
// fails. REG_BINARY data must be hex digits in pairs, so "0aFf" passes while "0aF" (odd count) and
// "zz" fail. Root keys and types are matched by their full upper-case names.
const FormCase kFormCases[] = {
    {Form::kText, "", nullptr, true},
    {Form::kBool, "TRUE", nullptr, true},
    {Form::kBool, "false", nullptr, true},
    {Form::kBool, "yes", nullptr, false},
    {Form::kBool, "1", nullptr, false},
    {Form::kInt, "-42", nullptr, true},
    {Form::kInt, " 7", nullptr, true},
    {Form::kInt, "12x", nullptr, false},  // read as 12: the rest would be dropped
    {Form::kInt, "", nullptr, false},
    {Form::kOs, "", nullptr, true},
    {Form::kOs, "os64", nullptr, true},
    {Form::kOs, "OS64", nullptr, false},
    {Form::kRootKey, "HKEY_LOCAL_MACHINE", nullptr, true},
    {Form::kRootKey, "HKEY_CURRENT_CONFIG", nullptr, true},
    {Form::kRootKey, "HKLM", nullptr, false},
    {Form::kRootKey, "hkey_local_machine", nullptr, false},
    {Form::kRootKey, "HKEY_PERFORMANCE_DATA", nullptr, false},
    {Form::kRegValueType, "REG_DWORD", nullptr, true},
    {Form::kRegValueType, "REG_EXPAND_SZ", nullptr, false},
    {Form::kRegValueType, "reg_sz", nullptr, false},
    {Form::kRegValueData, "anything", "REG_SZ", true},
    {Form::kRegValueData, "123", "REG_DWORD", true},
    {Form::kRegValueData, "0x10", "REG_DWORD", false},
    {Form::kRegValueData, "0aFf", "REG_BINARY", true},
    {Form::kRegValueData, "0aF", "REG_BINARY", false},
    {Form::kRegValueData, "zz", "REG_BINARY", false},
    {Form::kTaskType, "Create", nullptr, true},
    {Form::kTaskType, "End", nullptr, true},
    {Form::kTaskType, "create", nullptr, false},
    {Form::kTaskType, "Stop", nullptr, false},
    {Form::kMinutes, "60", nullptr, true},
    {Form::kMinutes, "0", nullptr, false},
    {Form::kMinutes, "-5", nullptr, false},
    {Form::kMinutes, "ten", nullptr, false},
    {Form::kCertTypes, "RSA|SM2", nullptr, true},
    {Form::kCertTypes, "SM2", nullptr, true},
    {Form::kCertTypes, "rsa", nullptr, false},
    {Form::kKeySpecs, "KEYEXCHANGE|SIGNATURE", nullptr, true},
    {Form::kKeySpecs, "EXCHANGE", nullptr, false},
};

TEST(KindAttributes, ValueForms) {
  for (const FormCase& c : kFormCases) {
    // The trace names the value and the form as DescribeForm words it, so a failing row is
    // identified without an index.
    SCOPED_TRACE(std::string(c.value) + " of form " + DescribeForm(c.form, c.valueType));
    EXPECT_EQ(c.valid, IsValueOfForm(c.form, c.value, c.valueType));
  }
}

TEST(KindAttributes, FourteenKindsEachWithUniqueAttributes) {
  size_t count = 0;
  const KindAttributes* kinds = AllKindAttributes(&count);
  ASSERT_EQ(14u, count);
  std::set<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(kinds[i].elementName);
    EXPECT_TRUE(names.insert(kinds[i].elementName).second);
    // Pointer equality shows that the lookup returns the table's own entry, not an equal copy.
    EXPECT_EQ(&kinds[i], FindKindAttributes(kinds[i].elementName));
    std::set<std::string> attributes;
    for (const KindAttribute& attribute : kinds[i]) {
      EXPECT_TRUE(attributes.insert(attribute.name).second) << attribute.name;
      EXPECT_EQ(&attribute, kinds[i].Find(attribute.name));
    }
  }
  // Element names are matched exactly, as the factory matches them.
  EXPECT_EQ(nullptr, FindKindAttributes("file"));
  EXPECT_EQ(nullptr, FindKindAttributes(nullptr));
  // Expects "File" to be a kind, and expects Find to answer null for a name absent from its table.
  EXPECT_EQ(nullptr, FindKindAttributes("File")->Find("src"));
}

}  // namespace
