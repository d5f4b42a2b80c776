// The "$(name)" substitution over the raw text of a script.
#pragma once

#include <cstddef>
#include <memory>

#include "base/result_codes.h"
#include "script/script_dictionary.h"
#include "script/script_failure.h"

// A name is at most this many characters; a longer one fails like an
// undefined name.
constexpr size_t kMaxMacroNameLength = 127;
// Passes over the text before a value that keeps referring to itself is given
// up on; real scripts chain a handful of values deep.
constexpr int kMaxExpansionPasses = 64;

// Runs passes over the text until one finds no "$(", replacing each reference
// by the escaped value of its name. The text never grows past `capacity`
// bytes, its terminating zero included.
class CMacroExpander {
 public:
  CMacroExpander(const CScriptDictionary& macros, ScriptFailure* failure)
      : macros_(macros), failure_(failure) {}

  // `text` is read up to `length` bytes or its first zero byte.
  [[nodiscard]] ResultCode Run(const char* text, size_t length, size_t capacity);

  // The expanded, zero-terminated text after a successful Run.
  const char* Text() const { return source_.get(); }
  size_t Length() const { return sourceLength_; }

 private:
  [[nodiscard]] ResultCode Pass(bool* foundReference);
  [[nodiscard]] ResultCode CopyReference(const char* start, const char* end, const char** next);
  [[nodiscard]] ResultCode Append(const char* text, size_t length, size_t spare);
  [[nodiscard]] ResultCode Fail(ResultCode code, ScriptProblem problem, const char* subject, size_t length);

  const CScriptDictionary& macros_;
  ScriptFailure* failure_;
  std::unique_ptr<char[]> source_;
  std::unique_ptr<char[]> target_;
  size_t sourceLength_ = 0;
  size_t targetLength_ = 0;
  size_t capacity_ = 0;
  const char* firstNameOfPass_ = nullptr;
  size_t firstNameLength_ = 0;
};
