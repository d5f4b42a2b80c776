// The tree setup-pack packs: a directory of the build host, checked and
// converted to the package's ANSI code page before a byte is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "package/package_reader.h"
#include "package/package_writer.h"

struct PackTreeNode {
  std::string ansiName;         // in the package's code page
  std::filesystem::path source;  // on the build host
  bool directory = false;
  std::vector<PackTreeNode> children;  // sorted by ansiName, byte by byte
};

struct PackError {
  std::string what;    // the file or option at fault
  std::string reason;  // why, one line
};

// The value of "--codepage 936|1252" (936 when absent). False for others.
bool ParseCodePage(const std::string* text, uint32_t* codePage);

// Scans `directory` (UTF-8 path); its own name becomes the single top entry.
// Refuses names that do not convert to `codePage`, are 260 bytes or longer
// there, could leave the extraction directory, or clash ignoring case.
bool ScanPackTree(const std::string& directory, uint32_t codePage, PackTreeNode* top,
                  PackError* error);

// Writes the package of `top` into `sink`.
bool WritePackTree(const PackTreeNode& top, PackageSink* sink, PackError* error);

// Reads a package from a raw package file or from a setup executable's
// resource 256/170.
bool LoadPackageFile(const std::string& path, std::vector<uint8_t>* package, PackError* error);

// LoadPackageFile, then the reader's list; reports a failure on stderr.
bool ReadPackageFile(const std::string& path, std::vector<uint8_t>* package,
                     CPackageReader* reader, PackageEntryList* entries);

// Host paths as UTF-8 for messages and listings (ToUtf8 and FromUtf8 of
// base/codepage.h for other text).
std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(const std::string& utf8);

// Streams a package into a file.
class FilePackageSink : public PackageSink {
 public:
  explicit FilePackageSink(FILE* file) : file_(file) {}
  bool Write(const void* data, size_t size) override {
    return std::fwrite(data, 1, size, file_) == size;
  }

 private:
  FILE* file_;
};

// Command lines: positional arguments and "-o FILE" style options.
struct ParsedArgs {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  const std::string* Option(const char* name) const;
};
// `valued` lists the options that take a value. False (with a message on
// stderr, naming `command`) for an unknown option or a missing value.
bool ParseArgs(const char* command, int argc, char** argv,
               const std::vector<std::string>& valued, ParsedArgs* parsed);
