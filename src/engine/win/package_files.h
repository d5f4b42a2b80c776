// CPackageFiles: the opened package as the actions see it below the
// extraction directory (see base/packed_files.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/packed_files.h"
#include "package/package_index.h"
#include "package/package_reader.h"

class CPackageFiles final : public CPackedFiles {
 public:
  // Lists the package (held by the caller for the process's life) for the
  // extraction directory `root` (ending with a backslash). kErrBadData and
  // friends as ReadFileList; nothing is served then. A directory whose
  // name cannot be told in a script's text has everything written at once.
  // The directory itself is made (as new, restricted when `restricted`)
  // only when the first file is written there, unless `rootMade` says an
  // earlier opening made it.
  [[nodiscard]] ResultCode Open(const uint8_t* bytes, uint32_t length, const std::wstring& root,
                                bool rootMade, bool restricted);
  void Close();

  // Whether this run made the extraction directory: only then is it its to
  // remove. Close() leaves the answer.
  bool RootMade() const { return rootMade_; }
  // Makes the directory now (see Open); kOk when it was made before.
  [[nodiscard]] ResultCode MakeRoot();

  bool Serving() const override { return serving_; }
  bool Mentions(const char* text) const override;
  bool Mentions(const wchar_t* text) const override;
  Kind Find(const wchar_t* path) const override;
  [[nodiscard]] ResultCode List(const wchar_t* directory,
                                std::vector<Child>* children) const override;
  [[nodiscard]] ResultCode Write(const wchar_t* path, const wchar_t* target) const override;
  [[nodiscard]] ResultCode Extract(const wchar_t* path) override;
  [[nodiscard]] ResultCode ExtractAll() override;

  // Extract for a path relative to the extraction directory ("\" between
  // names; a leading one is allowed). kErrNotFound when it is not packed.
  [[nodiscard]] ResultCode ExtractRelative(const std::wstring& relative);

  // The packed bytes of the file at `relative` (as for ExtractRelative),
  // whether or not it is on disk; false when the package holds no such file.
  bool ReadRelative(const std::wstring& relative, const uint8_t** bytes, uint32_t* length) const;

 private:
  // The path below the extraction directory that `path` names, in the
  // index's form; false when it lies elsewhere.
  bool RelativeOf(const wchar_t* path, std::wstring* relative) const;
  // A relative path in the index's form: no separator at either end.
  static std::wstring IndexForm(const std::wstring& relative);
  [[nodiscard]] ResultCode ExtractEntries(const std::vector<size_t>& entries);
  // Its short spelling, once it exists.
  void NoteShortSpelling();

  CPackageReader reader_;
  PackageEntryList entries_;
  CPackageIndex index_;
  std::vector<bool> extracted_;
  std::wstring root_;        // long, ending with a backslash
  std::wstring shortRoot_;   // its short spelling, when it has one
  std::string name_;         // the directory's own name, and its short one
  std::string shortName_;
  bool serving_ = false;
  bool rootMade_ = false;
  bool restricted_ = false;
};
