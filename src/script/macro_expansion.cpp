/*
 * Expands "$(name)" references in a script's text by repeated passes between two buffers, each of
 * the caller's capacity. Run copies the text into the source buffer. Each Pass copies source into
 * target, replacing every reference with the XML-escaped value the dictionary holds for its name.
 * Run then swaps the buffers, so references inside a value are expanded by the next pass. It stops
 * when a pass finds none, or fails after kMaxExpansionPasses passes; every failure goes through
 * Fail, which fills the optional ScriptFailure.
 */
#include "script/macro_expansion.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/text_buffer.h"
#include "script/xml_escape.h"

namespace {

// Answers the first "$(" in [text, end), or null. A "$" without "(" is passed over, and a "$" in
// the last byte cannot start a reference; in "a$b$(x)" the second "$" is returned.
const char* FindReference(const char* text, const char* end) {
  for (const char* at = text; at < end;) {
    const char* dollar = static_cast<const char*>(std::memchr(at, '$', end - at));
    if (!dollar || dollar + 1 >= end) return nullptr;
    if (dollar[1] == '(') return dollar;
    at = dollar + 1;
  }
  return nullptr;
}

}  // namespace

ResultCode CMacroExpander::Run(const char* text, size_t length, size_t capacity) {
  capacity_ = capacity;
  source_.reset(new (std::nothrow) char[capacity]());
  target_.reset(new (std::nothrow) char[capacity]());
  if (!source_ || !target_) return Fail(kErrNoMemory, ScriptProblemNoMemory, nullptr, 0);
  // Reading stops at the first zero byte and at capacity bytes, and a null text expands to an
  // empty string.
  sourceLength_ = std::min(text ? strnlen(text, length) : 0, capacity);
  if (sourceLength_) std::memcpy(source_.get(), text, sourceLength_);
  for (int pass = 0;; ++pass) {
    bool foundReference = false;
    // The check comes before the pass, so exactly kMaxExpansionPasses passes run. Reaching it
    // means the last pass still met a reference, and the first name that pass met is reported.
    if (pass == kMaxExpansionPasses) {
      return Fail(kErrBadData, ScriptProblemSelfReference, firstNameOfPass_, firstNameLength_);
    }
    const ResultCode result = Pass(&foundReference);
    if (result != kOk) return result;
    // After the swap the pass's output is the next pass's input; after the last pass the result
    // sits in source_, where Text() reads it.
    source_.swap(target_);
    sourceLength_ = targetLength_;
    if (!foundReference) return kOk;
  }
}

ResultCode CMacroExpander::Pass(bool* foundReference) {
  targetLength_ = 0;
  const char* at = source_.get();
  const char* end = at + sourceLength_;
  for (const char* reference; (reference = FindReference(at, end)) != nullptr;) {
    // Cleared at the first reference of each pass, so CopyReference records the first name of this
    // pass rather than one from an earlier pass.
    if (!*foundReference) firstNameOfPass_ = nullptr;
    *foundReference = true;
    // A spare byte is kept so that the terminating zero written at the end of the pass always
    // fits.
    ResultCode result = Append(at, reference - at, 1);
    if (result == kOk) result = CopyReference(reference, end, &at);
    if (result != kOk) return result;
  }
  ResultCode result = Append(at, end - at, 1);
  if (result != kOk) return result;
  target_[targetLength_] = 0;
  return kOk;
}

// Copies the escaped value of the reference at `start` ("$(" name ")").
ResultCode CMacroExpander::CopyReference(const char* start, const char* end, const char** next) {
  const char* name = start + 2;
  // The name runs to the first ")" after "$(", so in "$(a$(b))" the name is "a$(b".
  const char* close = static_cast<const char*>(std::memchr(name, ')', end - name));
  if (!close) {
    return Fail(kErrBadData, ScriptProblemUnclosedReference, name,
                std::min<size_t>(end - name, kMaxMacroNameLength));
  }
  const size_t nameLength = close - name;
  if (nameLength > kMaxMacroNameLength) {
    return Fail(kErrBadData, ScriptProblemNameTooLong, name, kMaxMacroNameLength);
  }
  if (!firstNameOfPass_) {
    firstNameOfPass_ = name;
    firstNameLength_ = nameLength;
  }
  const char* value = nullptr;
  if (!macros_.Lookup(name, nameLength, &value)) {
    return Fail(kErrBadData, ScriptProblemUndefinedMacro, name, nameLength);
  }
  const size_t valueLength = std::strlen(value);
  const size_t escapedLength = EscapedXmlLength(value, valueLength);
  // The escaped value needs its length plus one byte for the zero, hence ">=". With capacity 10
  // and 4 bytes written, a 6-byte escaped value fails.
  if (escapedLength >= capacity_ - targetLength_) {
    return Fail(kErrBufferTooSmall, ScriptProblemTextTooLong, nullptr, 0);
  }
  EscapeXmlTextInto(value, valueLength, target_.get() + targetLength_);
  targetLength_ += escapedLength;
  *next = close + 1;
  return kOk;
}

// Appends text that must leave at least `spare` bytes of room.
ResultCode CMacroExpander::Append(const char* text, size_t length, size_t spare) {
  // With capacity 10 and 7 bytes written, 2 bytes with spare 1 fit exactly, but 3 do not.
  if (length + spare > capacity_ - targetLength_) {
    return Fail(kErrBufferTooSmall, ScriptProblemTextTooLong, nullptr, 0);
  }
  std::memcpy(target_.get() + targetLength_, text, length);
  targetLength_ += length;
  return kOk;
}

ResultCode CMacroExpander::Fail(ResultCode code, ScriptProblem problem, const char* subject,
                                size_t length) {
  // Without a failure record only the code comes back. The subject is cut to leave room for its
  // zero, at most 135 bytes.
  if (failure_) {
    failure_->problem = problem;
    failure_->subject[0] = 0;
    if (subject) {
      const size_t copied = std::min(length, sizeof failure_->subject - 1);
      std::memcpy(failure_->subject, subject, copied);
      failure_->subject[copied] = 0;
    }
  }
  return code;
}
