// The ways of writing a package's files that the extraction benchmarks
// compare, native and under Wine alike. Every way writes the same files
// from the same bytes in memory into a fresh directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "package/package_reader.h"

namespace bench {

class ExtractBench {
 public:
  // `package` stays owned by the caller. False when it cannot be read.
  bool Load(const uint8_t* package, uint32_t length, const std::filesystem::path& scratch);

  // Empties the output directory (not part of any measured way).
  void Reset();

  // The floor: one plain create and one write per file, each directory
  // created once.
  bool PlainWrites();
  // The reader's own ReadFileList and Extract.
  bool Extract();
  // Plain creates, with the file written in pieces of `pieceBytes`.
  bool WritePieces(size_t pieceBytes);
  // A C stream with a 16 KB buffer, written in 16 KB pieces.
  bool Stdio16K();

  uint64_t TotalBytes() const { return totalBytes_; }
  size_t FileCount() const { return files_.size(); }

 private:
  struct File {
    std::filesystem::path target;
    uint32_t offset;
    uint32_t size;
  };

  bool MakeDirectories();

  CPackageReader reader_;
  const uint8_t* package_ = nullptr;
  std::filesystem::path out_;
  std::vector<std::filesystem::path> directories_;  // parents before children
  std::vector<File> files_;
  uint64_t totalBytes_ = 0;
};

}  // namespace bench
