// RegCertFile and UnRegCert through the factory, as the run loop uses them.
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "action_script.h"
#include "action_test_support.h"
#include "actions/action.h"
#include "actions/action_factory.h"
#include "cert_fixtures.h"
#include "cert_test_support.h"

namespace {

using namespace action_test;
using namespace cert_test;

// The placeholders are filled from the action's attributes; the Descriptions cases show UnRegCert
// fills $[src] from CertType and an absent StoreName reads MY.
const char kDescriptions[] =
    "<RegCertFile><en_us>Add $[src] to $[store]</en_us></RegCertFile>"
    "<UnRegCert><en_us>Remove $[src] from $[store]</en_us></UnRegCert>";

class CertKindTest : public testing::Test {
 protected:
  // The unique store is removed before and after each test, so leftovers of an interrupted run
  // cannot change the counts.
  void SetUp() override { DeleteStore(store_); }
  void TearDown() override { DeleteStore(store_); }

  ResultCode Run(const std::string& element, std::wstring* description = nullptr) {
    return RunAsRunLoop(&factory_, element, kDescriptions, description);
  }

  std::string WriteFixture(const char* name) {
    // Widening char by char suits the ASCII fixture names; the file's UTF-8 path is what goes into
    // a Src attribute.
    const std::wstring path = temp_ / std::wstring(name, name + strlen(name));
    const std::vector<uint8_t> bytes = Fixture(name);
    EXPECT_TRUE(WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
    return ToUtf8(path);
  }

  CActionFactory factory_;
  TempDir temp_;
  // store_ is declared before storeAttr_, which builds on it; members initialize in declaration
  // order, so swapping them would read an unbuilt string.
  const std::wstring store_ = UniqueStoreName(L"kind");
  // The leading space lets it follow an element name directly, as in "<UnRegCert" + storeAttr_.
  const std::string storeAttr_ = " StoreName=\"" + ToUtf8(store_) + "\"";
};

TEST_F(CertKindTest, FactoryKnowsBothKindsByExactName) {
  struct {
    const char* element;
    const char* kind;
  } cases[] = {
      {"<RegCertFile Src=\"a\"/>", "RegCertFile"},
      {"<UnRegCert StoreName=\"MY\" CertType=\"RSA\" KeySpec=\"SIGNATURE\"/>", "UnRegCert"},
      {"<regcertfile Src=\"a\"/>", nullptr},
      {"<UnregCert StoreName=\"MY\" CertType=\"RSA\" KeySpec=\"SIGNATURE\"/>", nullptr},
  };
  for (const auto& c : cases) {
    ActionScript script(c.element, kDescriptions);
    ASSERT_TRUE(script.IsLoaded());
    std::unique_ptr<CAction> action(factory_.CreateAction(script.Action(0)));
    // Lower-case spellings expect no action: the factory takes kind names only as spelled exactly.
    if (c.kind) {
      ASSERT_TRUE(action) << c.element;
      EXPECT_STREQ(c.kind, action->KindName());
    } else {
      EXPECT_FALSE(action) << c.element;
    }
  }
}

TEST_F(CertKindTest, Descriptions) {
  struct {
    const char* element;
    const wchar_t* expected;
  } cases[] = {
      {"<RegCertFile Src=\"C:\\pkg\\root.der\"/>", L"Add C:\\pkg\\root.der to MY"},
      {"<RegCertFile Src=\"root.der\" StoreName=\"Root\"/>", L"Add root.der to Root"},
      {"<UnRegCert StoreName=\"MY\" CertType=\"RSA|SM2\" KeySpec=\"SIGNATURE\"/>",
       L"Remove RSA|SM2 from MY"},
  };
  for (const auto& c : cases) {
    ActionScript script(c.element, kDescriptions);
    std::unique_ptr<CAction> action(factory_.CreateAction(script.Action(0)));
    ASSERT_TRUE(action) << c.element;
    CDualString text;
    EXPECT_EQ(kOk, action->Describe(script.Descriptions(), nullptr, &text)) << c.element;
    EXPECT_EQ(std::wstring(c.expected), text.WideString());
  }
}

TEST_F(CertKindTest, AttributeErrors) {
  // Left open so each case appends its own attributes and closing "/>".
  const std::string unReg = "<UnRegCert" + storeAttr_;
  struct {
    std::string element;
    ResultCode expected;
  } cases[] = {
      {"<RegCertFile/>", kErrNoAttribute},
      {"<RegCertFile Src=\"\"/>", kErrInvalidArg},
      {"<RegCertFile Src=\"a.der\" StoreName=\"\"/>", kErrInvalidArg},
      {"<UnRegCert CertType=\"RSA\" KeySpec=\"SIGNATURE\"/>", kErrNoAttribute},
      {"<UnRegCert StoreName=\"\" CertType=\"RSA\" KeySpec=\"SIGNATURE\"/>", kErrInvalidArg},
      {unReg + " KeySpec=\"SIGNATURE\"/>", kErrNoAttribute},
      {unReg + " CertType=\"\" KeySpec=\"SIGNATURE\"/>", kErrInvalidArg},
      {unReg + " CertType=\"RSA\"/>", kErrNoAttribute},
      {unReg + " CertType=\"RSA\" KeySpec=\"\"/>", kErrInvalidArg},
      // The names are optional: empty means any provider or container.
      {unReg + " CertType=\"RSA\" KeySpec=\"SIGNATURE\" CspName=\"\" CntName=\"\"/>", kOk},
  };
  // An absent attribute gives kErrNoAttribute and an empty one kErrInvalidArg, for each of Src,
  // StoreName, CertType and KeySpec.
  for (const auto& c : cases) EXPECT_EQ(c.expected, Run(c.element)) << c.element;
}

TEST_F(CertKindTest, RegCertFileAddsToItsStore) {
  // CopiesIn and DeleteFrom take the certificate by its DER bytes, not by the file written to the
  // temporary directory.
  const std::vector<uint8_t> der = Fixture("ec-p384.der");
  const std::string src = " Src=\"" + WriteFixture("ec-p384.der") + "\"";
  struct {
    std::string storeName;
    DWORD location;
    const wchar_t* store;
  } cases[] = {
      {"", kUser, L"MY"},
      {" StoreName=\"root\"", kMachine, L"ROOT"},
      {storeAttr_, kUser, store_.c_str()},
  };
  // Without StoreName the certificate goes to the user's MY store, and "root" reaches the
  // machine's ROOT store; deleting before and after makes the count exactly 1 and leaves those
  // stores as found.
  for (const auto& c : cases) {
    DeleteFrom(c.location, c.store, der);
    EXPECT_EQ(kOk, Run("<RegCertFile" + src + c.storeName + "/>")) << c.storeName;
    EXPECT_EQ(1, CopiesIn(c.location, c.store, der)) << c.storeName;
    DeleteFrom(c.location, c.store, der);
  }
}

TEST_F(CertKindTest, RegCertFileFailures) {
  const std::string missing = ToUtf8(temp_ / L"missing.der");
  // A PEM file is Base64 text, not DER, so decoding fails with the ASN.1 bad-tag code; neither
  // failure adds anything to the store.
  EXPECT_EQ(kWinErrFileNotFound, Run("<RegCertFile Src=\"" + missing + "\"" + storeAttr_ + "/>"));
  EXPECT_EQ(static_cast<ResultCode>(CRYPT_E_ASN1_BADTAG),
            Run("<RegCertFile Src=\"" + WriteFixture("rsa2048-sha256.pem") + "\"" + storeAttr_ +
                "/>"));
  EXPECT_EQ("", IdsInUserStore(store_));
}

// The words of CertType and KeySpec, found anywhere and in capitals only,
// make the selection; the store holds the keyed certificates A to G.
TEST_F(CertKindTest, UnRegCertReadsItsWords) {
  struct {
    const char* attributes;
    const char* kept;
  } cases[] = {
      {"CertType=\"RSA\" KeySpec=\"KEYEXCHANGE|SIGNATURE\"", "BDG"},
      {"CertType=\"RSA|SM2\" KeySpec=\"KEYEXCHANGE|SIGNATURE\"", "D"},
      {"CertType=\"SM2RSA\" KeySpec=\"SIGNATUREKEYEXCHANGE\"", "D"},
      {"CertType=\"SM2\" KeySpec=\"KEYEXCHANGE,SIGNATURE\"", "ADEF"},
      {"CertType=\"ECC\" KeySpec=\"KEYEXCHANGE|SIGNATURE\"", "ABDEFG"},
      {"CertType=\"rsa|sm2\" KeySpec=\"KEYEXCHANGE|SIGNATURE\"", "ABDEFG"},
      {"CertType=\"RSA|SM2\" KeySpec=\"SIGNATURE\"", "ADEG"},
      {"CertType=\"RSA|SM2\" KeySpec=\"KEYEXCHANGE\"", "BDF"},
      {"CertType=\"RSA|SM2\" KeySpec=\"signature\"", "ABDEFG"},
      {"CertType=\"RSA|SM2\" KeySpec=\"SIGNATURE\" CspName=\"test csp\" CntName=\"containerB\"",
       "ACDEFG"},
      {"CertType=\"RSA|SM2\" KeySpec=\"KEYEXCHANGE|SIGNATURE\" CspName=\"Nobody\"", "ABCDEFG"},
  };
  // Unknown or lower-case words leave the same ABDEFG as ECC, and a CspName that nothing uses
  // keeps all seven.
  for (const auto& c : cases) {
    // Refilled for each case because the previous removal changed the store; e.g. RSA|SM2 with
    // SIGNATURE removes B, C and F and keeps ADEG.
    FillKeyedUserStore(store_);
    EXPECT_EQ(kOk, Run("<UnRegCert" + storeAttr_ + " " + c.attributes + "/>")) << c.attributes;
    EXPECT_EQ(c.kept, IdsInUserStore(store_)) << c.attributes;
  }
}

}  // namespace
