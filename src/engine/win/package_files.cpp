/*
 * Serves the package to the actions as if it already lay below the extraction directory, writing
 * files there only when asked. While serving, RelativeOf turns a path under the root's long or
 * short spelling into the index's relative form, which the lookups use. ExtractEntries makes the
 * root on the first write and marks each written entry in extracted_, so it is written once.
 * ExtractAll writes the rest and ends serving, and Close clears the listing and names but keeps
 * rootMade_.
 */
#include "engine/win/package_files.h"

#include <windows.h>

#include <cstring>

#include "base/ascii.h"
#include "base/win/file_names.h"
#include "base/win/system_error.h"
#include "engine/win/private_directory.h"

namespace {

constexpr DWORD kPathChars = 32768;

// The full form of a path as the file system resolves it: "/" made "\",
// doubled separators, "." and ".." gone.
bool FullPath(const wchar_t* path, std::wstring* full) {
  // A path that fits is resolved in one call. A longer one needs a second call with the size the
  // first reported, which counts the terminator: a 300-character result makes the first call
  // return 301, and the second returns 300.
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = ::GetFullPathNameW(path, MAX_PATH + 1, buffer, nullptr);
  if (length == 0) return false;
  if (length <= MAX_PATH) {
    full->assign(buffer, length);
    return true;
  }
  if (length > kPathChars) return false;
  full->assign(length, L'\0');
  length = ::GetFullPathNameW(path, length, &(*full)[0], nullptr);
  if (length == 0 || length >= full->size()) return false;
  full->resize(length);
  return true;
}

// The last name of a directory path that ends with a backslash, as ASCII;
// empty when it is not.
std::string LastName(const std::wstring& directory) {
  const size_t end = directory.size() - 1;
  const size_t begin = directory.rfind(L'\\', end - 1) + 1;
  std::string name;
  for (size_t i = begin; i < end; ++i) {
    // A non-ASCII name yields empty, which makes Open write everything at once.
    if (directory[i] > 0x7F) return std::string();
    name += static_cast<char>(directory[i]);
  }
  return name;
}

template <typename Char>
bool ContainsIgnoringCase(const Char* text, const std::string& needle) {
  // An empty needle never matches, so an unset short name adds nothing to Mentions.
  if (!text || needle.empty()) return false;
  for (; *text; ++text) {
    size_t i = 0;
    // A plain substring search at every position, folding only ASCII letters.
    while (i < needle.size() && text[i] &&
           AsciiToLower(static_cast<wchar_t>(text[i])) == AsciiToLower(static_cast<wchar_t>(
                                                              static_cast<unsigned char>(needle[i])))) {
      ++i;
    }
    if (i == needle.size()) return true;
  }
  return false;
}

std::wstring WithoutFinalSeparators(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

}  // namespace

ResultCode CPackageFiles::Open(const uint8_t* bytes, uint32_t length, const std::wstring& root,
                               bool rootMade, bool restricted) {
  // Any earlier listing is dropped first, so a failed opening serves nothing.
  Close();
  rootMade_ = rootMade;
  restricted_ = restricted;
  if (root.size() < 2 || root.back() != L'\\') return kErrInvalidArg;
  reader_.Attach(bytes, length);
  ResultCode result = reader_.ReadFileList(&entries_);
  if (result == kOk) result = index_.Build(entries_);
  if (result != kOk) {
    Close();
    return result;
  }
  extracted_.assign(entries_.size(), false);
  root_ = root;
  name_ = LastName(root_);
  // Only an existing directory has a short spelling; a root made later gets it from MakeRoot.
  if (rootMade_) NoteShortSpelling();
  // Set before the ExtractAll below, which does nothing unless serving.
  serving_ = true;
  // Without a name of its own the script's mentions of the directory
  // cannot be told: everything is written now.
  return name_.empty() ? ExtractAll() : kOk;
}

void CPackageFiles::NoteShortSpelling() {
  wchar_t shortRoot[MAX_PATH];
  const DWORD shortLength = ::GetShortPathNameW(root_.c_str(), shortRoot, MAX_PATH);
  if (shortLength == 0 || shortLength >= MAX_PATH) return;
  shortRoot_.assign(shortRoot, shortLength);
  if (shortRoot_.back() != L'\\') shortRoot_ += L'\\';
  shortName_ = LastName(shortRoot_);
}

void CPackageFiles::Close() {
  serving_ = false;
  entries_.clear();
  (void)index_.Build(entries_);
  extracted_.clear();
  root_.clear();
  shortRoot_.clear();
  name_.clear();
  shortName_.clear();
}

bool CPackageFiles::Mentions(const char* text) const {
  return ContainsIgnoringCase(text, name_) || ContainsIgnoringCase(text, shortName_);
}

bool CPackageFiles::Mentions(const wchar_t* text) const {
  return ContainsIgnoringCase(text, name_) || ContainsIgnoringCase(text, shortName_);
}

bool CPackageFiles::RelativeOf(const wchar_t* path, std::wstring* relative) const {
  if (!path || !*path) return false;
  std::wstring full;
  if (!FullPath(path, &full)) return false;
  // The directory itself, with or without its final separator.
  if (full.back() != L'\\') full += L'\\';
  for (const std::wstring* root : {&root_, &shortRoot_}) {
    if (StartsWithIgnoringCase(full, *root)) {
      *relative = WithoutFinalSeparators(full.substr(root->size()));
      return true;
    }
  }
  return false;
}

CPackedFiles::Kind CPackageFiles::Find(const wchar_t* path) const {
  std::wstring relative;
  if (!serving_ || !RelativeOf(path, &relative)) return Kind::kNone;
  return index_.Find(relative);
}

ResultCode CPackageFiles::List(const wchar_t* directory, std::vector<Child>* children) const {
  std::wstring relative;
  if (!serving_ || !RelativeOf(directory, &relative)) return kErrNotFound;
  return index_.List(relative, children);
}

ResultCode CPackageFiles::Write(const wchar_t* path, const wchar_t* target) const {
  std::wstring relative;
  size_t entry = 0;
  if (!serving_ || !RelativeOf(path, &relative) ||
      index_.Find(relative, &entry) != Kind::kFile) {
    return kErrNotFound;
  }
  // Copies the packed file to `target`, which may lie anywhere, without marking the entry
  // extracted.
  return reader_.WriteEntry(entries_[entry], target) ? kOk : LastErrorOrFailure();
}

ResultCode CPackageFiles::Extract(const wchar_t* path) {
  std::wstring relative;
  if (!serving_ || !RelativeOf(path, &relative)) return kErrNotFound;
  return ExtractRelative(relative);
}

std::wstring CPackageFiles::IndexForm(const std::wstring& relative) {
  std::wstring key = relative;
  for (wchar_t& c : key) {
    if (c == L'/') c = L'\\';
  }
  // Slashes become backslashes and separators are stripped at both ends: /sub/a.txt/ gives
  // sub\a.txt, and a path of separators only gives the empty key.
  const size_t first = key.find_first_not_of(L'\\');
  return WithoutFinalSeparators(key.substr(first == std::wstring::npos ? key.size() : first));
}

bool CPackageFiles::ReadRelative(const std::wstring& relative, const uint8_t** bytes,
                                 uint32_t* length) const {
  size_t entry = 0;
  // There is no serving check, so the packed bytes stay readable after ExtractAll, until Close
  // empties the index.
  if (index_.Find(IndexForm(relative), &entry) != Kind::kFile) return false;
  return reader_.EntryBytes(entries_[entry], bytes, length);
}

ResultCode CPackageFiles::ExtractRelative(const std::wstring& relative) {
  if (!serving_) return kOk;  // all on disk
  const std::wstring key = IndexForm(relative);
  // An unknown path is refused here rather than extracting an empty list, which would still make
  // the root.
  if (index_.Find(key) == Kind::kNone) return kErrNotFound;
  std::vector<size_t> entries;
  const ResultCode listed = index_.EntriesAt(key, &entries);
  return listed != kOk ? listed : ExtractEntries(entries);
}

ResultCode CPackageFiles::ExtractAll() {
  if (!serving_) return kOk;
  std::vector<size_t> entries;
  const ResultCode listed = index_.EntriesAt(std::wstring(), &entries);
  const ResultCode written = listed != kOk ? listed : ExtractEntries(entries);
  // Even a failed extraction ends serving: what is missing on disk is
  // missing for every reader alike.
  serving_ = false;
  return written;
}

ResultCode CPackageFiles::MakeRoot() {
  if (rootMade_) return kOk;
  if (root_.empty()) return kErrInvalidArg;
  const ResultCode made = MakeChosenPrivateDirectory(root_, restricted_);
  if (made != kOk) return made;
  rootMade_ = true;
  // The directory now exists, so its short spelling can be recorded for RelativeOf and Mentions.
  NoteShortSpelling();
  return kOk;
}

ResultCode CPackageFiles::ExtractEntries(const std::vector<size_t>& entries) {
  // Even with nothing to write: whoever asked may write there itself.
  const ResultCode made = MakeRoot();
  if (made != kOk) return made;
  ResultCode result = kOk;
  std::wstring path, created;
  for (const size_t i : entries) {
    if (extracted_[i]) continue;
    const PackageEntry& entry = entries_[i];
    // A path that cannot be built stops the whole batch; entries already written stay marked.
    if (entries_.GetPath(entry, &path) != kOk) return kErrNoMemory;
    if (!reader_.ExtractEntry(entry, path, root_.c_str(), &created)) {
      // A failed entry is left unmarked, so a later request retries it, and the rest are still
      // written.
      result = kErrGeneral;
      continue;
    }
    extracted_[i] = true;
  }
  return result;
}
