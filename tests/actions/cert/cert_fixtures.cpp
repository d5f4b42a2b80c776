/*
 * Finds a compiled-in certificate by name with a linear scan and copies its bytes; an unknown name
 * fails the test and yields empty.
 */
#include "cert_fixtures.h"

#include <gtest/gtest.h>

std::vector<uint8_t> Fixture(const std::string& name) {
  for (size_t i = 0; i < kCertFixtureCount; ++i) {
    if (name == kCertFixtures[i].name) {
      return std::vector<uint8_t>(kCertFixtures[i].bytes, kCertFixtures[i].bytes + kCertFixtures[i].size);
    }
  }
  ADD_FAILURE() << "no fixture named " << name;
  return {};
}
