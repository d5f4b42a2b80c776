#include "package/win/package_resource.h"

#include <gtest/gtest.h>

#include "package/package_format.h"

namespace {

// This test program carries no package; the stub test covers a present one.
TEST(LoadPackageResource, FailsWithoutThePackageResource) {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  EXPECT_FALSE(LoadPackageResource(kPackageResourceId, &bytes, &length));
  EXPECT_EQ(nullptr, bytes);
  EXPECT_EQ(0u, length);
  EXPECT_FALSE(LoadPackageResource(kPackageResourceId, nullptr, &length));
}

}  // namespace
