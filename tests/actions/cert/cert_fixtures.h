// The test certificates of data/, compiled into the test programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CertFixture {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};

extern const CertFixture kCertFixtures[];
extern const size_t kCertFixtureCount;

// The bytes of the fixture `name` in a buffer of exactly their size, so that
// the sanitizers see any read past the end. Fails the test when it is missing.
std::vector<uint8_t> Fixture(const std::string& name);
