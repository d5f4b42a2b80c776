/*
 * Tests the AddTrustedSite and DelTrustedSite kinds and SetTrustedSite against the fake managers
 * over one ZoneState, then once against the system's own managers. Each fixture run goes through
 * RunAsRunLoop with a factory that knows only the two kinds and creates objects from the fake
 * source. After every run the fixture checks that no manager object is left alive. The cases cover
 * descriptions, a missing or empty Url, a site mapped twice, and lifting and restoring
 * verification for plain http sites. They also cover mapping, restore and creation faults, and a
 * caller that already set up COM.
 */
#include <windows.h>

#include <urlmon.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "action_script.h"
#include "actions/action_factory.h"
#include "actions/trusted_site/win/add_trusted_site_action.h"
#include "actions/trusted_site/win/del_trusted_site_action.h"
#include "actions/trusted_site/win/trusted_site.h"
#include "com_test_support.h"
#include "fake_zones.h"

namespace {

using namespace action_test;
using zone_test::FakeZoneSource;
using zone_test::kTrustedFlags;
using zone_test::ZoneState;

// $[url] in each description is replaced by the element's Url attribute, as DescriptionsShowTheUrl
// checks.
const char kDescriptions[] =
    "<AddTrustedSite><en_us>Trust $[url]</en_us></AddTrustedSite>"
    "<DelTrustedSite><en_us>Distrust $[url]</en_us></DelTrustedSite>";

constexpr DWORD kVerification = ZAFLAGS_REQUIRE_VERIFICATION;
// The code the fake gives when removing an unmapped site, cast so it compares directly with a
// run's answer.
const ResultCode kNotMapped = static_cast<ResultCode>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

std::string Element(const char* kind, const char* url) {
  return std::string("<") + kind + " Url=\"" + url + "\"/>";
}

// Runs trusted-site elements as the run loop does, against one zone.
class TrustedSiteTest : public testing::Test {
 protected:
  ResultCode Add(const char* url) { return Run(Element("AddTrustedSite", url)); }
  ResultCode Del(const char* url) { return Run(Element("DelTrustedSite", url)); }
  ResultCode Run(const std::string& element, std::wstring* description = nullptr) {
    const ResultCode result = RunAsRunLoop(&factory_, element, kDescriptions, description);
    // Checked after each run, so every test proves the kinds release their managers on success and
    // on failure.
    EXPECT_EQ(0, com_test::LiveStandIns()) << "every manager is released";
    return result;
  }

  ZoneState zone_;
  FakeZoneSource objects_{&zone_};
  // Declared after zone_ and objects_, so both exist before the factory takes a pointer to
  // objects_.
  com_test::KindsOver<CAddTrustedSiteAction, CDelTrustedSiteAction> factory_{&objects_};
};

TEST_F(TrustedSiteTest, DescriptionsShowTheUrl) {
  std::wstring text;
  EXPECT_EQ(kOk, Run(Element("AddTrustedSite", "https://*.example.com"), &text));
  EXPECT_EQ(L"Trust https://*.example.com", text);
  EXPECT_EQ(kOk, Run(Element("DelTrustedSite", "https://*.example.com"), &text));
  EXPECT_EQ(L"Distrust https://*.example.com", text);
}

// Describe fails before anything runs, and the run stops there.
TEST_F(TrustedSiteTest, UrlIsRequiredAndNotEmpty) {
  for (const char* kind : {"AddTrustedSite", "DelTrustedSite"}) {
    SCOPED_TRACE(kind);
    // An empty Url and an absent Url give different codes: invalid argument and no attribute.
    EXPECT_EQ(kErrInvalidArg, Run(Element(kind, "")));
    EXPECT_EQ(kErrNoAttribute, Run(std::string("<") + kind + "/>"));
  }
  // None of the four runs reached a mapping.
  EXPECT_TRUE(zone_.mappingAnswers.empty());
  // SetTrustedSite refuses an empty URL itself too, not only through the actions' attribute
  // reading.
  EXPECT_EQ(kErrInvalidArg, SetTrustedSite(L"", false, objects_));
}

TEST_F(TrustedSiteTest, AddingTwiceSucceedsBothTimes) {
  const char* site = "https://portal.example.com";
  EXPECT_EQ(kOk, Add(site));
  EXPECT_EQ(kOk, Add(site));
  // The second add reaches the manager and gets the already-mapped code, yet the action answers
  // kOk.
  const std::vector<HRESULT> answers = {S_OK, static_cast<HRESULT>(kSiteAlreadyMapped)};
  EXPECT_EQ(answers, zone_.mappingAnswers) << "the second time the manager says it has the site";
  EXPECT_EQ(1u, zone_.sites.count(L"https://portal.example.com"));
  // Called directly, SetTrustedSite passes the already-mapped code on, so only the add action
  // forgives it.
  EXPECT_EQ(kSiteAlreadyMapped, SetTrustedSite(L"https://portal.example.com", false, objects_))
      << "only the action forgives it";
}

// A plain http site gets in while the zone admits only verified servers, and
// the zone requires verification again afterwards.
TEST_F(TrustedSiteTest, UnencryptedSiteIsAddedAndVerificationComesBack) {
  ASSERT_EQ(kTrustedFlags, zone_.flags);
  EXPECT_EQ(kOk, Add("http://intranet.example.com"));
  EXPECT_EQ(1u, zone_.sites.count(L"http://intranet.example.com"));
  // Exactly one mapping ran, with the verification bit cleared and every other bit of the usual
  // flags kept.
  EXPECT_EQ(std::vector<DWORD>{kTrustedFlags & ~kVerification}, zone_.flagsAtMappings);
  EXPECT_EQ(kTrustedFlags, zone_.flags);
  // Two writes: one lifts verification, and one puts it back.
  EXPECT_EQ(2, zone_.attributeWrites);
}

TEST_F(TrustedSiteTest, ZoneWithoutVerificationIsMappedAsItIs) {
  zone_.flags = kTrustedFlags & ~kVerification;
  EXPECT_EQ(kOk, Add("http://intranet.example.com"));
  EXPECT_EQ(kOk, Del("http://intranet.example.com"));
  EXPECT_TRUE(zone_.sites.empty());
  // With verification already off, no attribute is written and the flags stay as the test set
  // them.
  EXPECT_EQ(0, zone_.attributeWrites);
  EXPECT_EQ(kTrustedFlags & ~kVerification, zone_.flags);
}

TEST_F(TrustedSiteTest, VerificationComesBackWhenTheMappingFails) {
  zone_.sites.insert(L"http://kept.example.com");
  // The fault is returned before any insert or erase, so neither case changes the sites.
  zone_.mappingFault = E_FAIL;
  struct {
    const char* kind;
    const char* url;
  } const cases[] = {
      {"AddTrustedSite", "http://new.example.com"},
      {"DelTrustedSite", "http://kept.example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(static_cast<ResultCode>(E_FAIL), Run(Element(c.kind, c.url)));
    // Checked after each kind, so both the add path and the delete path put verification back
    // after a failed mapping.
    EXPECT_EQ(kTrustedFlags, zone_.flags);
  }
  EXPECT_EQ(std::set<std::wstring>{L"http://kept.example.com"}, zone_.sites);
}

// Without the lifted requirement Windows refuses a plain http site; a
// requirement that cannot be put back is a failure of its own.
TEST_F(TrustedSiteTest, RequirementThatCannotBePutBackIsReported) {
  // Only the restoring write fails. Lifting succeeds and the mapping is made, then the failed
  // restore becomes the action's answer.
  zone_.restoreFault = E_ACCESSDENIED;
  EXPECT_EQ(static_cast<ResultCode>(E_ACCESSDENIED), Add("http://intranet.example.com"));
  EXPECT_EQ(1u, zone_.sites.count(L"http://intranet.example.com")) << "the mapping itself was made";
}

TEST_F(TrustedSiteTest, RemovingAMissingSiteAnswersTheManagersCode) {
  // Unlike the already-mapped code on adding, the not-found code is passed on rather than
  // forgiven, and the flags end as they began.
  EXPECT_EQ(kNotMapped, Del("https://absent.example.com"));
  EXPECT_EQ(kTrustedFlags, zone_.flags);
  ASSERT_EQ(kOk, Add("https://present.example.com"));
  EXPECT_EQ(kOk, Del("https://present.example.com"));
  EXPECT_TRUE(zone_.sites.empty());
}

TEST_F(TrustedSiteTest, ManagersThatCannotBeCreatedAnswerTheirCode) {
  struct {
    const char* name;
    HRESULT ZoneState::*fault;
  } const cases[] = {
      {"security manager", &ZoneState::securityCreationFault},
      {"zone manager", &ZoneState::zonesCreationFault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state and source per case, apart from the fixture's, so each case has default flags
    // and only one creation fault.
    ZoneState zone;
    zone.*c.fault = REGDB_E_CLASSNOTREG;
    FakeZoneSource objects(&zone);
    EXPECT_EQ(static_cast<ResultCode>(REGDB_E_CLASSNOTREG),
              SetTrustedSite(L"https://x.example.com", false, objects));
    // Whichever manager cannot be created, nothing is left alive, no mapping was attempted and the
    // flags are untouched.
    EXPECT_EQ(0, com_test::LiveStandIns());
    EXPECT_TRUE(zone.mappingAnswers.empty());
    EXPECT_EQ(kTrustedFlags, zone.flags);
  }
}

TEST_F(TrustedSiteTest, CallerComIsUsedAndLeftAlone) {
  for (const com_test::ComModel& c : com_test::kCallerModels) {
    SCOPED_TRACE(c.name);
    ResultCode result = kErrGeneral;
    const com_test::CallerCom caller =
        com_test::RunAsComCaller(c.model, [&] { result = Add("https://caller.example.com"); });
    EXPECT_EQ(kOk, result);
    // The run must use the COM the caller set up and leave it joined when it ends.
    EXPECT_TRUE(caller.stillJoined);
  }
}

// If creating the manager or reading fails, the expectations record it and the zeroed attributes
// make the result 0.
DWORD SystemTrustedZoneFlags() {
  ScopedCoInitialize com;
  ComPtr<IInternetZoneManager> zones;
  ZONEATTRIBUTES attributes = {};
  attributes.cbSize = sizeof attributes;
  EXPECT_EQ(S_OK,
            SystemComObjects().Create(CLSID_InternetZoneManager, IID_IInternetZoneManager, &zones));
  if (zones) {
    EXPECT_EQ(S_OK, zones->GetZoneAttributes(URLZONE_TRUSTED, &attributes));
  }
  return attributes.dwFlags;
}

// The kinds as registered, against the system's own managers. Wine 8 keeps
// the zones' attributes but has no mappings: SetZoneMapping answers
// E_NOTIMPL, which the kinds pass on (the worker excuses their failures).
TEST(TrustedSiteSystem, AnswersOfTheSystemsManagers) {
  CActionFactory factory;
  const DWORD before = SystemTrustedZoneFlags();
  // So that the requirement is lifted and put back on the system's zone too.
  EXPECT_TRUE(before & kVerification) << "the zone requires verification, as it does by default";
  // The .invalid name never resolves, so a mapping made on a real system points nowhere.
  const char* site = "http://setup-tests.example.invalid";
  const ResultCode added = RunAsRunLoop(&factory, Element("AddTrustedSite", site), kDescriptions);
  const ResultCode removed = RunAsRunLoop(&factory, Element("DelTrustedSite", site), kDescriptions);
  // The raw answers go into the test report even when the expectations below pass.
  testing::Test::RecordProperty("AddTrustedSite", std::to_string(added));
  testing::Test::RecordProperty("DelTrustedSite", std::to_string(removed));
  const ResultCode expected = com_test::IsWine() ? static_cast<ResultCode>(E_NOTIMPL) : kOk;
  EXPECT_EQ(expected, added);
  EXPECT_EQ(expected, removed);
  // Both runs together must leave the system's flags unchanged, so verification was put back each
  // time it was lifted.
  EXPECT_EQ(before, SystemTrustedZoneFlags()) << "the zone's flags are as they were";
}

}  // namespace
