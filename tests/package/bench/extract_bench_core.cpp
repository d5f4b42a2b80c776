/*
 * Drives the extraction benchmarks over one package held in memory. Load parses the entry list
 * once, keeps each file's target path, package offset and size, and keeps the sorted set of
 * directories those targets need. The writing ways are plain COutputFile writes in pieces of a
 * given size, stdio with a 16 KiB buffer, and the package reader's own Extract; each writes the
 * same files under the scratch directory. Load must succeed before any of them, and Reset empties
 * the directory between runs. All ways except Extract create the directories themselves first.
 */
#include "extract_bench_core.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <system_error>

#include "base/scoped_file.h"
#include "package/output_file.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

// Entry paths use backslashes. They are turned into the host separator and leading separators are
// dropped, because joining a rooted path with / would replace `root` instead of going under it:
// "\\a\\b.txt" becomes root/a/b.txt.
fs::path HostPath(const fs::path& root, const std::wstring& entryPath) {
  std::wstring relative = entryPath;
  std::replace(relative.begin(), relative.end(), L'\\', static_cast<wchar_t>(fs::path::preferred_separator));
  while (!relative.empty() && relative[0] == static_cast<wchar_t>(fs::path::preferred_separator)) {
    relative.erase(0, 1);
  }
  return root / fs::path(relative);
}

}  // namespace

bool ExtractBench::Load(const uint8_t* package, uint32_t length, const fs::path& scratch) {
  package_ = package;
  out_ = scratch;
  reader_.Attach(package, length);
  PackageEntryList entries;
  if (reader_.ReadFileList(&entries) != kOk) return false;
  std::set<fs::path> directories;
  std::wstring path;
  for (const PackageEntry& entry : entries) {
    if (entries.GetPath(entry, &path) != kOk) return false;
    const fs::path target = HostPath(out_, path);
    // Walks up from the target, or from the entry itself for a directory, adding each ancestor
    // below out_. The set removes ancestors shared by several entries.
    for (fs::path parent = entry.IsDirectory() ? target : target.parent_path();
         parent != out_ && parent.has_relative_path(); parent = parent.parent_path()) {
      directories.insert(parent);
    }
    if (!entry.IsDirectory()) {
      files_.push_back(File{target, entry.offset, entry.size});
      totalBytes_ += entry.size;
    }
  }
  // std::filesystem compares paths element by element, so a parent sorts before each of its
  // children and is created first.
  directories_.assign(directories.begin(), directories.end());  // sorted: parents first
  return true;
}

void ExtractBench::Reset() {
  std::error_code ignored;
  fs::remove_all(out_, ignored);
  fs::create_directories(out_, ignored);
}

bool ExtractBench::MakeDirectories() {
  std::error_code failure;
  for (const fs::path& directory : directories_) {
    // create_directory returns false without an error when the directory already exists, so only a
    // real failure stops the run.
    if (!fs::create_directory(directory, failure) && failure) return false;
  }
  return true;
}

// With SIZE_MAX, std::min always picks the whole file, so each file is one write.
bool ExtractBench::PlainWrites() { return WritePieces(SIZE_MAX); }

bool ExtractBench::WritePieces(size_t pieceBytes) {
  if (!MakeDirectories()) return false;
  for (const File& entry : files_) {
    COutputFile file;
    if (!file.Create(entry.target.wstring().c_str())) return false;
    const uint8_t* next = package_ + entry.offset;
    // A zero-size entry skips the loop and leaves an empty created file.
    for (size_t left = entry.size; left > 0;) {
      const size_t piece = std::min(left, pieceBytes);
      if (!file.Write(next, piece)) return false;
      next += piece;
      left -= piece;
    }
    if (!file.Close()) return false;
  }
  return true;
}

bool ExtractBench::Stdio16K() {
  if (!MakeDirectories()) return false;
  constexpr size_t kPiece = 16384;
  for (const File& entry : files_) {
#ifdef _WIN32
    ScopedFile file(_wfopen(entry.target.c_str(), L"wb"));
#else
    ScopedFile file(std::fopen(entry.target.c_str(), "wb"));
#endif
    // Full buffering at 16 KiB; a failing setvbuf is counted as failure too.
    if (!file || std::setvbuf(file.Get(), nullptr, _IOFBF, kPiece) != 0) return false;
    const uint8_t* next = package_ + entry.offset;
    for (size_t left = entry.size; left > 0;) {
      const size_t piece = std::min(left, kPiece);
      if (std::fwrite(next, 1, piece, file.Get()) != piece) return false;
      next += piece;
      left -= piece;
    }
    // Release hands the FILE back so that fclose's result can be checked and ScopedFile does not
    // close it a second time.
    if (std::fclose(file.Release()) != 0) return false;
  }
  return true;
}

bool ExtractBench::Extract() {
  PackageEntryList entries;
  // The entry list is parsed again on every call, so Extract's time includes parsing, unlike the
  // other ways.
  if (reader_.ReadFileList(&entries) != kOk) return false;
  std::wstring destination = out_.wstring();
  // The destination ends with a separator before being handed to the reader.
  destination += static_cast<wchar_t>(fs::path::preferred_separator);
  return reader_.Extract(entries, L"", destination.c_str());
}

}  // namespace bench
