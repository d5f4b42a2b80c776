// CPackedFiles: the package's files below the extraction directory before
// they are written there. Opening a package writes only the setup script;
// a copy from the extraction directory is written straight from the
// package, and whatever reads a packed file as a file has it extracted
// first (once something does that the engine writes out the rest, and from
// then on the files on disk are the only truth).
#pragma once

#include <string>
#include <vector>

#include "base/result_codes.h"

class CPackedFiles {
 public:
  enum class Kind { kNone, kFile, kDirectory };

  struct Child {
    std::wstring name;
    bool isDirectory = false;
  };

  virtual ~CPackedFiles() = default;

  // False once every packed file is on disk: then nothing is served.
  virtual bool Serving() const = 0;

  // Whether a script text names the extraction directory, in its long or
  // its short spelling. Texts are 8-bit (the names compared are ASCII) or
  // wide.
  virtual bool Mentions(const char* text) const = 0;
  virtual bool Mentions(const wchar_t* text) const = 0;

  // What a full path below the extraction directory names in the package
  // (a trailing backslash is allowed); kNone when not serving.
  virtual Kind Find(const wchar_t* path) const = 0;

  // The entries of a packed directory, each name once.
  [[nodiscard]] virtual ResultCode List(const wchar_t* directory,
                                        std::vector<Child>* children) const = 0;

  // Writes the packed file at `path` onto `target`, replacing it.
  [[nodiscard]] virtual ResultCode Write(const wchar_t* path, const wchar_t* target) const = 0;

  // Puts the packed file or directory at `path` in its place on disk, for
  // whatever reads it as a file.
  [[nodiscard]] virtual ResultCode Extract(const wchar_t* path) = 0;

  // Puts every packed file not yet written in its place; serving ends.
  [[nodiscard]] virtual ResultCode ExtractAll() = 0;
};
