/*
 * Builds packages for the tests and reads them back. Pack walks a tree of Node values depth first
 * into CPackageWriter, which writes into an in-memory sink. RawPackage instead appends fields by
 * hand, so that malformed layouts can be made. ReadList, PathOf, NameOf and Paths read an entry
 * list back through CPackageReader. The remaining helpers move files and paths between the host
 * file system and the package's backslash-separated form.
 */
#include "package_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/codepage.h"
#include "package/package_writer.h"

namespace package_test {

std::wstring ScratchDir::Destination() const {
  return Path().wstring() + static_cast<wchar_t>(fs::path::preferred_separator);
}

// Sorting makes the result independent of the order in which the directory iterator visits
// entries; directories carry a trailing "/".
std::vector<std::string> ScratchDir::Listing() const {
  std::vector<std::string> listing;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Path())) {
    listing.push_back(fs::relative(entry.path(), Path()).generic_u8string() +
                      (entry.is_directory() ? "/" : ""));
  }
  std::sort(listing.begin(), listing.end());
  return listing;
}

Node File(const std::string& name, const std::string& content) {
  Node node;
  node.name = name;
  node.content = content;
  return node;
}

Node Dir(const std::string& name, std::vector<Node> children) {
  Node node;
  node.name = name;
  node.directory = true;
  node.children = std::move(children);
  return node;
}

namespace {

// Each file is opened, written and closed before the next node; a directory is opened, its
// children are written in order, and then it is closed. The first failing call stops the walk.
bool WriteNode(const Node& node, CPackageWriter* writer) {
  if (!node.directory) {
    return writer->OpenFile(node.name) &&
           writer->WriteFileBytes(node.content.data(), node.content.size()) &&
           writer->CloseFile();
  }
  if (!writer->OpenDirectory(node.name)) return false;
  for (const Node& child : node.children) {
    if (!WriteNode(child, writer)) return false;
  }
  return writer->CloseDirectory();
}

}  // namespace

std::vector<uint8_t> Pack(const std::vector<Node>& top) {
  MemoryPackageSink sink;
  CPackageWriter writer(&sink);
  for (const Node& node : top) {
    if (!WriteNode(node, &writer)) return {};
  }
  // Finish comes after the last top node, and only then are the sink's bytes returned.
  if (!writer.Finish()) return {};
  return sink.Bytes();
}

RawPackage& RawPackage::Bytes(const std::string& text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

RawPackage& RawPackage::U32(uint32_t value) {
  // Values are little-endian, with the low byte first, so 21 becomes 15 00 00 00 in hex.
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
  return *this;
}

RawPackage& RawPackage::Record(uint32_t offset, uint32_t size, uint8_t flags,
                               const std::string& name) {
  // A record is offset, size, one flag byte, the name bytes, then the name's length; for the name
  // "f" that is 4+4+1+1+4 = 14 bytes.
  U32(offset).U32(size);
  bytes_.push_back(flags);
  return Bytes(name).U32(static_cast<uint32_t>(name.size()));
}

ResultCode ReadList(const std::vector<uint8_t>& bytes, PackageEntryList* entries) {
  CPackageReader reader;
  reader.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return reader.ReadFileList(entries);
}

std::wstring PathOf(const PackageEntryList& entries, size_t index) {
  std::wstring path;
  // EXPECT rather than ASSERT, so a failure is recorded and the function still returns a string.
  EXPECT_EQ(kOk, entries.GetPath(entries[index], &path));
  return path;
}

std::wstring NameOf(const PackageEntryList& entries, size_t index) {
  std::wstring name;
  EXPECT_EQ(kOk, entries.GetName(entries[index], &name));
  return name;
}

std::vector<std::wstring> Paths(const PackageEntryList& entries) {
  std::vector<std::wstring> paths;
  for (size_t i = 0; i < entries.size(); ++i) paths.push_back(PathOf(entries, i));
  return paths;
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

fs::path HostPath(const fs::path& root, const std::wstring& entryPath) {
  fs::path result = root;
  size_t start = 0;
  // Empty pieces add nothing, so a leading backslash, or the trailing one on an empty directory's
  // path, is dropped: "\PackageFiles\empty\" gives root/PackageFiles/empty. Running while start <=
  // size also takes the piece after the last backslash.
  while (start <= entryPath.size()) {
    size_t end = entryPath.find(L'\\', start);
    if (end == std::wstring::npos) end = entryPath.size();
    if (end > start) result /= entryPath.substr(start, end - start);
    start = end + 1;
  }
  return result;
}

std::string ToAnsi(const std::wstring& wide) {
  std::string ansi;
  std::wstring back;
  // The round trip back to wide text catches characters that the code page replaces on the way
  // out.
  if (!WideToMultiByte(kCodePageAnsi, wide.data(), wide.size(), &ansi) ||
      !MultiByteToWide(kCodePageAnsi, ansi.data(), ansi.size(), &back) || back != wide) {
    return std::string();
  }
  return ansi;
}

}  // namespace package_test
