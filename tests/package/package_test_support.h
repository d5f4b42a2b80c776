// Fixtures for package tests: scratch directories and packages built in
// memory, well-formed (through CPackageWriter) or not (byte by byte).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "package/package_reader.h"
#include "scratch_dir.h"

namespace package_test {

namespace fs = std::filesystem;

// A scratch directory that also tells what was extracted into it.
class ScratchDir : public test_env::ScratchDir {
 public:
  ScratchDir() : test_env::ScratchDir("pkg_test") {}

  // The directory with a final separator, as Extract takes it.
  std::wstring Destination() const;
  // Every file and directory below, relative, with "/" separators, sorted.
  std::vector<std::string> Listing() const;
};

// A tree to pack: names in the ANSI code page; a directory has children.
struct Node {
  std::string name;
  bool directory = false;
  std::string content;
  std::vector<Node> children;
};
Node File(const std::string& name, const std::string& content);
Node Dir(const std::string& name, std::vector<Node> children);

// Packs the given top entries, in order. Empty on a writer failure.
std::vector<uint8_t> Pack(const std::vector<Node>& top);

// Builds packages field by field, for the malformed ones.
class RawPackage {
 public:
  RawPackage& Bytes(const std::string& text);
  RawPackage& U32(uint32_t value);
  RawPackage& Record(uint32_t offset, uint32_t size, uint8_t flags, const std::string& name);
  RawPackage& List(uint32_t base, uint32_t count) { return U32(base).U32(count); }
  RawPackage& Trailer() { return Bytes("This is a file list .").U32(21); }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  const std::vector<uint8_t>& Get() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// ReadFileList over `bytes`.
ResultCode ReadList(const std::vector<uint8_t>& bytes, PackageEntryList* entries);

// The path or name of entries[index]; a test failure when it cannot be had.
std::wstring PathOf(const PackageEntryList& entries, size_t index);
std::wstring NameOf(const PackageEntryList& entries, size_t index);
// Every entry's path, in list order.
std::vector<std::wstring> Paths(const PackageEntryList& entries);

std::string ReadWholeFile(const fs::path& path);
void WriteWholeFile(const fs::path& path, const std::string& content);

// The entry's path in the host's terms below `root` ("\" separators).
fs::path HostPath(const fs::path& root, const std::wstring& entryPath);

// `wide` in the ANSI code page; empty when it does not convert both ways.
std::string ToAnsi(const std::wstring& wide);

}  // namespace package_test
