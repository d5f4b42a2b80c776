/*
 * Turns a host directory into a package, and loads packages back, for the setup-pack commands.
 * ScanPackTree walks the directory once, checks each name and encodes it in the chosen ANSI code
 * page, and sorts siblings by their encoded bytes. WritePackTree then writes that tree depth-first
 * into a CPackageWriter, so writing starts only after the scan of the whole tree has succeeded.
 * Errors travel as a PackError pair of what (a path) and reason, which callers pass to
 * ReportError. Paths are UTF-8 at the interface and wide strings inside on Windows.
 */
#include "package_tree.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <system_error>

#include "base/ascii.h"
#include "base/codepage.h"
#include "base/scoped_file.h"
#include "package/package_format.h"
#include "pe_image.h"
#include "tool_io.h"

namespace fs = std::filesystem;

namespace {

// 1 << 20 is 1,048,576 bytes: the copy buffer that WritePackTree allocates once and WriteFile
// reuses for each file.
constexpr size_t kCopyBytes = 1 << 20;

std::wstring HostName(const fs::path& path) {
#ifdef _WIN32
  // Windows paths are already wide; elsewhere the filename's bytes are taken as UTF-8 and widened,
  // so on both hosts EncodeEntryName receives a wide name.
  return path.filename().wstring();
#else
  return FromUtf8(path.filename().string());
#endif
}

bool CheckName(const fs::path& path, uint32_t codePage, PackTreeNode* node, PackError* error) {
  // what and source are set first, so each refusal below names the offending path. The switch
  // handles every EntryNameCheck value; the return after it only catches anything else.
  error->what = PathToUtf8(path);
  node->source = path;
  switch (EncodeEntryName(HostName(path), codePage, &node->ansiName)) {
    case EntryNameCheck::kAccepted: return true;
    case EntryNameCheck::kNotAllowed:
      error->reason = "name not allowed in a package (empty, '.', '..', or holds \\ / : or a control character)";
      return false;
    case EntryNameCheck::kNotOnWindows:
      error->reason = "name not allowed on Windows (a device name such as CON, NUL, COM1 or LPT1, "
                      "also with an extension, or ends in a point or a space)";
      return false;
    case EntryNameCheck::kNotInCodePage:
      error->reason = "name does not convert to code page " + std::to_string(codePage);
      return false;
    case EntryNameCheck::kTooLong:
      error->reason = "name is 260 bytes or longer in code page " + std::to_string(codePage);
      return false;
  }
  return false;
}

// Compares byte by byte with ASCII letters lowered, so "Readme" and "README" are equivalent and
// "a" sorts before "B".
bool FoldedLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return AsciiToLower(static_cast<unsigned char>(x)) < AsciiToLower(static_cast<unsigned char>(y));
  });
}

// Windows would write two names that differ only in letter case to one
// file. Ordered by their folded names, such siblings stand side by side, so
// a directory of many files costs a sort, not a comparison of every pair.
// `children` is in byte order; the clash named is the one with the first
// name in that order.
bool RefuseLetterCaseClash(const std::vector<PackTreeNode>& children, PackError* error) {
  // order holds the indices 0 to n-1. stable_sort keeps byte order among names that fold equal, so
  // each group of names that differ only in case sits together, in byte order.
  std::vector<size_t> order(children.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&children](size_t a, size_t b) {
    return FoldedLess(children[a].ansiName, children[b].ansiName);
  });
  // A first equal to children.size() means no clash was found. Trace for children B.txt, a.TXT,
  // b.txt: the folded order is 1, 0, 2, and the pair 0/2 matches, giving first=0 and second=2, so
  // b.txt is reported against B.txt.
  size_t first = children.size(), second = 0;
  for (size_t k = 1; k < order.size(); ++k) {
    if (order[k - 1] < first && AsciiEqualsIgnoreCase(children[order[k - 1]].ansiName.c_str(),
                                                      children[order[k]].ansiName.c_str())) {
      first = order[k - 1];
      second = order[k];
    }
  }
  if (first == children.size()) return true;
  *error = {PathToUtf8(children[second].source),
            "differs only in letter case from " + PathToUtf8(children[first].source.filename())};
  return false;
}

bool ScanDirectory(const fs::path& path, uint32_t codePage, PackTreeNode* node, PackError* error) {
  node->directory = true;
  std::error_code failure;
  // An iteration error stops the loop and is reported below against the directory itself.
  for (fs::directory_iterator it(path, failure), end; !failure && it != end; it.increment(failure)) {
    PackTreeNode child;
    // A child's name is checked before its type, so a bad name is refused even when the entry is
    // not a regular file.
    if (!CheckName(it->path(), codePage, &child, error)) return false;
    const fs::file_status status = it->status(failure);
    // A failed status also leaves the loop, and the error then names the directory, replacing the
    // child's path set by CheckName.
    if (failure) break;
    if (fs::is_directory(status)) {
      if (!ScanDirectory(it->path(), codePage, &child, error)) return false;
    } else if (!fs::is_regular_file(status)) {
      error->reason = "neither a file nor a directory";
      return false;
    }
    node->children.push_back(std::move(child));
  }
  if (failure) {
    *error = {PathToUtf8(path), failure.message()};
    return false;
  }
  // Siblings are ordered by their encoded bytes, which gives the fixed order pack promises.
  // RefuseLetterCaseClash depends on this order to choose which clash to report.
  std::sort(node->children.begin(), node->children.end(),
            [](const PackTreeNode& a, const PackTreeNode& b) { return a.ansiName < b.ansiName; });
  return RefuseLetterCaseClash(node->children, error);
}

// The copy buffer is made once per package: a directory of many small files
// would otherwise spend its time clearing a fresh megabyte for each.
bool WriteFile(const PackTreeNode& node, std::vector<char>* buffer, CPackageWriter* writer,
               PackError* error) {
  // The source file is opened before the writer gets an entry, so an unreadable file adds nothing
  // to the package.
  ScopedFile file(OpenFileUtf8(PathToUtf8(node.source), "rb"));
  if (!file) {
    *error = {PathToUtf8(node.source), "cannot be opened"};
    return false;
  }
  if (!writer->OpenFile(node.ansiName)) {
    *error = {PathToUtf8(node.source), "cannot be written to the package"};
    return false;
  }
  size_t read;
  // Reading continues until fread returns 0; ferror then separates a read failure from the end of
  // the file.
  while ((read = std::fread(buffer->data(), 1, buffer->size(), file.Get())) > 0) {
    if (!writer->WriteFileBytes(buffer->data(), read)) {
      *error = {PathToUtf8(node.source), "cannot be written to the package (over 4 GiB?)"};
      return false;
    }
  }
  if (std::ferror(file.Get())) {
    *error = {PathToUtf8(node.source), "read error"};
    return false;
  }
  return writer->CloseFile();
}

bool WriteNode(const PackTreeNode& node, std::vector<char>* buffer, CPackageWriter* writer,
               PackError* error) {
  // A directory is opened, its children are written in their sorted order, and it is then closed,
  // which reproduces the nesting that the scan built.
  if (!node.directory) return WriteFile(node, buffer, writer, error);
  if (!writer->OpenDirectory(node.ansiName)) {
    *error = {PathToUtf8(node.source), "cannot be written to the package"};
    return false;
  }
  for (const PackTreeNode& child : node.children) {
    if (!WriteNode(child, buffer, writer, error)) return false;
  }
  if (!writer->CloseDirectory()) {
    *error = {PathToUtf8(node.source), "cannot be written to the package (over 4 GiB?)"};
    return false;
  }
  return true;
}

}  // namespace

std::string PathToUtf8(const fs::path& path) {
#ifdef _WIN32
  return ToUtf8(path.wstring());
#else
  return path.string();
#endif
}

fs::path PathFromUtf8(const std::string& utf8) {
#ifdef _WIN32
  return fs::path(FromUtf8(utf8));
#else
  return fs::path(utf8);
#endif
}

bool ParseCodePage(const std::string* text, uint32_t* codePage) {
  // A missing --codepage means 936, and only the exact strings "936" and "1252" are accepted;
  // "0936" fails, for example.
  if (!text || *text == "936") *codePage = kCodePageGbk;
  else if (*text == "1252") *codePage = kCodePageLatin1;
  else return false;
  return true;
}

bool ScanPackTree(const std::string& directory, uint32_t codePage, PackTreeNode* top,
                  PackError* error) {
  std::error_code failure;
  // The path is made absolute and normalized so the top entry gets the directory's real name. A
  // trailing separator, as in "/x/dir/", leaves an empty filename, so the parent "/x/dir" is used.
  fs::path path = fs::absolute(PathFromUtf8(directory), failure).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  // An error from absolute is checked here, after the adjustment, and is reported like a path that
  // is not a directory, under the name as given.
  if (failure || !fs::is_directory(path, failure)) {
    *error = {directory, "not a directory"};
    return false;
  }
  *top = PackTreeNode();
  return CheckName(path, codePage, top, error) && ScanDirectory(path, codePage, top, error);
}

bool WritePackTree(const PackTreeNode& top, PackageSink* sink, PackError* error) {
  CPackageWriter writer(sink);
  // One buffer serves every file in the tree.
  std::vector<char> buffer(kCopyBytes);
  if (!WriteNode(top, &buffer, &writer, error)) return false;
  // Finish can still fail after every entry was written; that failure is reported against the top
  // directory.
  if (!writer.Finish()) {
    *error = {PathToUtf8(top.source), "the package cannot be written (over 4 GiB?)"};
    return false;
  }
  return true;
}

bool LoadPackageFile(const std::string& path, std::vector<uint8_t>* package, PackError* error) {
  error->what = path;
  std::vector<uint8_t> bytes;
  if (!ReadFileUtf8(path, &bytes, &error->reason)) return false;
  // Input shorter than two bytes, or not starting with MZ, is returned unchanged as a package;
  // whether it is valid is left to the reader.
  if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z') {
    *package = std::move(bytes);
    return true;
  }
  PeImage image;
  if (!image.Parse(std::move(bytes), &error->reason)) return false;
  const std::vector<uint8_t>* resource = image.FindResource(kPackageResourceType, kPackageResourceId);
  if (!resource) {
    error->reason = "no package resource (type 256, id 170) in this executable";
    return false;
  }
  *package = *resource;
  return true;
}

const std::string* ParsedArgs::Option(const char* name) const {
  // A linear search returns the first match, so a repeated option keeps its first value.
  for (const auto& [key, value] : options) {
    if (key == name) return &value;
  }
  return nullptr;
}

bool ParseArgs(const char* command, int argc, char** argv,
               const std::vector<std::string>& valued, ParsedArgs* parsed) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Anything not starting with "-", and a lone "-", is positional; in "pack dir -o out.pkg", dir
    // is positional and out.pkg becomes the value of -o.
    if (arg.size() < 2 || arg[0] != '-') {
      parsed->positional.push_back(arg);
      continue;
    }
    if (std::find(valued.begin(), valued.end(), arg) == valued.end()) {
      std::fprintf(stderr, "setup-pack %s: unknown option '%s'\n", command, arg.c_str());
      return false;
    }
    // An option given as the last argument has no value to take.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "setup-pack %s: option '%s' needs a value\n", command, arg.c_str());
      return false;
    }
    // ++i consumes the value, so it is never parsed as a positional or an option, even when it
    // starts with "-".
    parsed->options.emplace_back(arg, argv[++i]);
  }
  return true;
}

bool ReadPackageFile(const std::string& path, std::vector<uint8_t>* package,
                     CPackageReader* reader, PackageEntryList* entries) {
  PackError error;
  if (!LoadPackageFile(path, package, &error)) {
    ReportError(error.what, error.reason);
    return false;
  }
  reader->Attach(package->data(), static_cast<uint32_t>(package->size()));
  const ResultCode read = reader->ReadFileList(entries);
  // kErrNoMemory is told apart from every other failure, so the message says whether memory or the
  // package itself is at fault.
  if (read != kOk) {
    ReportError(path, read == kErrNoMemory ? "not enough memory to list the package"
                                           : "not a valid package");
    return false;
  }
  return true;
}
