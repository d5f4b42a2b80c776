/*
 * Tests the open-access descriptor builder and the low-integrity label helper against real kernel
 * objects. Descriptors are built into caller storage with a heap-held ACL. They are then read back
 * through the security_reading helpers, as SDDL text or as entries, and compared with what this
 * system should name. The object tests create unnamed mutexes, events, semaphores and file
 * mappings from one table, so each check runs once per kind.
 */
#include "base/win/object_security.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/win/scoped_handle.h"
#include "security_reading.h"

namespace {

using security_reading::Entry;

// SID text that the tests expect in a low label entry and must not find after a refused labelling.
constexpr char kLowLevel[] = "S-1-16-4096";

// On failure the wrapper is reset, so the caller gets either the allocated SID or an empty
// wrapper; sub-authorities past count are passed as zero.
ScopedSid MakeSid(SID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD first, DWORD second = 0) {
  ScopedSid sid;
  if (!::AllocateAndInitializeSid(&authority, count, first, second, 0, 0, 0, 0, 0, 0,
                                  sid.Receive()))
    sid.Reset();
  return sid;
}

// Keeps only the identifier texts in list order, so comparing with OpenAccessSids checks order as
// well as content.
std::vector<std::string> SidsOf(const std::vector<Entry>& entries) {
  std::vector<std::string> sids;
  for (const Entry& entry : entries) sids.push_back(entry.sid);
  return sids;
}

TEST(OpenAccessDescriptor, GrantsEverythingToEveryoneAndAppContainers) {
  const ScopedSid everyone = MakeSid(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID);
  const ScopedSid packages =
      MakeSid(SECURITY_APP_PACKAGE_AUTHORITY, 2, SECURITY_APP_PACKAGE_BASE_RID,
              SECURITY_BUILTIN_PACKAGE_ANY_PACKAGE);
  ASSERT_TRUE(everyone && packages);

  struct Case {
    const char* what;
    PSID everyone;  // null: the system's identifiers, through BuildOpenAccessDescriptor
    PSID packages;
    std::string expected;
  };
  // The rows with explicit identifiers pin the exact SDDL. The first row's expectation depends on
  // whether the system knows ALL APPLICATION PACKAGES.
  const Case cases[] = {
      {"the system's identifiers", nullptr, nullptr, security_reading::OpenAccessDacl()},
      {"both identifiers given", everyone.Get(), packages.Get(), "D:(A;;GA;;;WD)(A;;GA;;;AC)"},
      // Windows 7 does not know app containers.
      {"a system without app containers", everyone.Get(), nullptr, "D:(A;;GA;;;WD)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SECURITY_DESCRIPTOR descriptor;
    ScopedHeapBlock<ACL> acl;
    // A null everyone pointer selects the builder that finds both identifiers itself.
    const bool built = c.everyone
                           ? BuildOpenAccessDescriptorFor(c.everyone, c.packages, &descriptor, &acl)
                           : BuildOpenAccessDescriptor(&descriptor, &acl);
    ASSERT_TRUE(built);
    ASSERT_TRUE(acl);
    EXPECT_EQ(c.expected, security_reading::DaclText(&descriptor));

    // Revision 1 and a present, non-defaulted DACL in absolute form show that the descriptor was
    // initialized and filled directly in the caller's storage.
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(&descriptor, &control, &revision));
    EXPECT_EQ(1u, revision);
    EXPECT_TRUE(control & SE_DACL_PRESENT);
    EXPECT_FALSE(control & SE_DACL_DEFAULTED);
    EXPECT_FALSE(control & SE_SELF_RELATIVE) << "the caller's storage holds an absolute descriptor";

    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(&descriptor, &present, &list, &defaulted));
    // The descriptor points at the list that acl owns, so the descriptor must not be used after
    // acl releases it.
    EXPECT_EQ(acl.Get(), list) << "the list handed out is the descriptor's";
    ACL_SIZE_INFORMATION size = {};
    ASSERT_TRUE(::GetAclInformation(acl.Get(), &size, sizeof size, AclSizeInformation));
    EXPECT_EQ(0u, size.AclBytesFree) << "sized exactly for its entries";
  }
}

TEST(OpenAccessDescriptor, RefusesWhatItCannotBuild) {
  const ScopedSid everyone = MakeSid(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID);
  ASSERT_TRUE(everyone);
  SECURITY_DESCRIPTOR descriptor;
  struct Case {
    const char* what;
    PSID everyone;
    SECURITY_DESCRIPTOR* descriptor;
  };
  const Case cases[] = {
      {"no Everyone identifier", nullptr, &descriptor},
      {"no descriptor storage", everyone.Get(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The wrapper already holds an 8-byte block, so an empty acl afterwards proves a failed build
    // clears any block passed in.
    ScopedHeapBlock<ACL> acl = AllocateHeapBlock<ACL>(8);
    EXPECT_FALSE(BuildOpenAccessDescriptorFor(c.everyone, nullptr, c.descriptor, &acl));
    EXPECT_FALSE(acl) << "no list is handed out";
  }
}

// Kernel objects of the kinds the product's modules share, and the access
// that generic all means for each.
struct ObjectKind {
  const char* what;
  // Creates an unnamed object with the given attributes; null attributes give the object default
  // security.
  HANDLE (*create)(SECURITY_ATTRIBUTES* attributes);
  // The specific rights that generic all maps to for this kind. The test puts them in the
  // GENERIC_ALL slot of a mapping.
  ACCESS_MASK allAccess;
};

const ObjectKind kObjectKinds[] = {
    {"mutex", [](SECURITY_ATTRIBUTES* a) { return ::CreateMutexW(a, FALSE, nullptr); },
     MUTEX_ALL_ACCESS},
    {"event", [](SECURITY_ATTRIBUTES* a) { return ::CreateEventW(a, TRUE, FALSE, nullptr); },
     EVENT_ALL_ACCESS},
    {"semaphore", [](SECURITY_ATTRIBUTES* a) { return ::CreateSemaphoreW(a, 0, 1, nullptr); },
     SEMAPHORE_ALL_ACCESS},
    {"file mapping",
     [](SECURITY_ATTRIBUTES* a) {
       // INVALID_HANDLE_VALUE backs the 1024-byte section with the paging file, so no file is
       // needed.
       return ::CreateFileMappingW(INVALID_HANDLE_VALUE, a, PAGE_READWRITE, 0, 1024, nullptr);
     },
     SECTION_ALL_ACCESS},
};

TEST(OpenAccessDescriptor, ObjectsCreatedWithItAreOpenToEveryone) {
  SECURITY_DESCRIPTOR descriptor;
  ScopedHeapBlock<ACL> acl;
  ASSERT_TRUE(BuildOpenAccessDescriptor(&descriptor, &acl));
  // The descriptor and acl must stay alive across every create in the loop, because the attributes
  // point into them.
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
  for (const ObjectKind& kind : kObjectKinds) {
    SCOPED_TRACE(kind.what);
    const ScopedHandle object(kind.create(&attributes));
    ASSERT_TRUE(object);
    std::vector<Entry> entries;
    ASSERT_TRUE(security_reading::ReadDacl(object.Get(), &entries));
    EXPECT_EQ(security_reading::OpenAccessSids(), SidsOf(entries));
    for (const Entry& entry : entries) {
      SCOPED_TRACE(entry.sid);
      EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, entry.type);
      // Windows stores generic all mapped to the kind's rights; Wine 8 keeps it as given.
      GENERIC_MAPPING mapping = {0, 0, 0, kind.allAccess};
      DWORD mask = entry.mask;
      ::MapGenericMask(&mask, &mapping);
      EXPECT_EQ(kind.allAccess, mask);
    }
  }
}

// Each kind is created with default security, labelled, then read back. The test expects exactly
// one entry, with the low level as its SID and NO_WRITE_UP as its mask.
TEST(LowIntegrityLabel, IsLowWithoutWriteUp) {
  for (const ObjectKind& kind : kObjectKinds) {
    SCOPED_TRACE(kind.what);
    const ScopedHandle object(kind.create(nullptr));
    ASSERT_TRUE(object);
    ASSERT_TRUE(ApplyLowIntegrityLabel(object.Get()));
    std::vector<Entry> label;
    ASSERT_TRUE(security_reading::ReadLabel(object.Get(), &label));
    ASSERT_EQ(1u, label.size()) << "Wine 8 answers success to SetSecurityInfo and stores no entry";
    EXPECT_EQ(SYSTEM_MANDATORY_LABEL_ACE_TYPE, label[0].type);
    // The cast makes both sides of EXPECT_EQ the DWORD type of Entry::mask.
    EXPECT_EQ(static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP), label[0].mask);
    EXPECT_EQ(kLowLevel, label[0].sid);
  }
}

// A null handle and a SYNCHRONIZE-only handle must both be refused. Reading the label through the
// creating handle afterwards shows that no low entry was stored.
TEST(LowIntegrityLabel, NeedsTheRightToChangeTheOwner) {
  // The process id keeps the name unique per test process, so concurrent runs do not open each
  // other's mutex.
  const std::wstring name =
      L"Local\\LowIntegrityLabelTest_" + std::to_wstring(::GetCurrentProcessId());
  const ScopedHandle object(::CreateMutexW(nullptr, FALSE, name.c_str()));
  ASSERT_TRUE(object);
  const ScopedHandle waitOnly(::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
  ASSERT_TRUE(waitOnly);

  struct Case {
    const char* what;
    HANDLE handle;
  };
  const Case cases[] = {
      {"no handle", nullptr},
      {"a handle that may only wait", waitOnly.Get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ApplyLowIntegrityLabel(c.handle));
    std::vector<Entry> label;
    ASSERT_TRUE(security_reading::ReadLabel(object.Get(), &label));
    for (const Entry& entry : label) EXPECT_NE(kLowLevel, entry.sid);
  }
}

}  // namespace
