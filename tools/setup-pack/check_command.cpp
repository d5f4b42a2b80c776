// setup-pack check DIR|SETUP.exe [--codepage 936|1252]
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "command.h"
#include "package/package_digest.h"
#include "package/package_format.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package_tree.h"
#include "pe_image.h"
#include "product_check.h"
#include "tool_io.h"

namespace {

const char kUsage[] =
    "usage: setup-pack check DIR|SETUP.exe [--codepage 936|1252]\n"
    "Checks a product before it ships, without running it: the package\n"
    "directory DIR (as `build` packs it) or a built setup executable. Reads\n"
    "PackageFiles\\SetupScript.xml as setup does in each of its languages and\n"
    "reports what setup would stumble over: bad XML or encoding, undefined or\n"
    "endless macros, missing product values, dialog texts and action lists,\n"
    "unknown action kinds, missing or malformed attributes, description\n"
    "templates, packaged files the actions name, and the logo.\n"
    "Each finding names the script's line. --codepage as for `build`.\n"
    "\n"
    "exit status: 0 no errors (warnings may be printed), 1 errors, 2 wrong usage\n";

// The package of a directory (packed in memory, as `build` would) or of a
// package file or setup executable.
bool LoadPackage(const std::string& path, uint32_t codePage, std::vector<uint8_t>* package) {
  PackError error;
  std::error_code ignored;
  // A directory is packed in memory just as build would pack it, so checking DIR sees the package
  // a built setup would carry. An error from the directory test is ignored, and the path is then
  // treated as a file.
  if (std::filesystem::is_directory(PathFromUtf8(path), ignored)) {
    PackTreeNode top;
    MemoryPackageSink sink;
    if (!ScanPackTree(path, codePage, &top, &error) || !WritePackTree(top, &sink, &error)) {
      ReportError(error.what, error.reason);
      return false;
    }
    *package = std::move(sink.Bytes());
    return true;
  }
  // LoadPackageFile takes the bytes as a package unless they start with MZ; in that case it takes
  // resource 170 from the executable.
  if (!LoadPackageFile(path, package, &error)) {
    ReportError(error.what, error.reason);
    return false;
  }
  return true;
}

// A setup executable's package against the digest `build` stored beside
// it. Empty when they agree or the input is no executable.
std::vector<CheckFinding> CheckDigest(const std::string& path,
                                      const std::vector<uint8_t>& package) {
  std::vector<uint8_t> bytes;
  std::string reason;
  PeImage image;
  // Input that is not a parseable MZ executable, such as a directory or a plain package file, has
  // no stored digest, so it yields no finding here.
  if (!ReadFileUtf8(path, &bytes, &reason) || bytes.size() < 2 || bytes[0] != 'M' ||
      bytes[1] != 'Z' || !image.Parse(std::move(bytes), &reason)) {
    return {};
  }
  const std::vector<uint8_t>* stored =
      image.FindResource(kPackageResourceType, kPackageDigestResourceId);
  // A finding whose line is 0 is printed against the input path, not a script line. A missing
  // digest is only a warning.
  if (!stored) {
    return {{0, false, "no package digest (type 256, id 171): setup cannot tell a damaged "
                       "download; build it with this setup-pack"}};
  }
  CSha256 sha;
  sha.Update(package.data(), package.size());
  std::vector<uint8_t> digest(kSha256Bytes);
  sha.Finish(digest.data());
  // Vector equality compares the length and every byte, so a stored digest of another length also
  // counts as a mismatch, which is an error.
  if (*stored == digest) return {};
  return {{0, true, "the package does not match its digest: setup refuses to run"}};
}

// Every path of the package, lowered, with the bytes of the script and logo.
bool ViewPackage(const std::string& path, const std::vector<uint8_t>& package,
                 PackageView* view) {
  CPackageReader reader;
  reader.Attach(package.data(), static_cast<uint32_t>(package.size()));
  PackageEntryList entries;
  if (reader.ReadFileList(&entries) != kOk) {
    ReportError(path, "not a valid package");
    return false;
  }
  // The script and logo paths go through the same FoldPath as each entry path, so the equality
  // tests below compare like with like.
  const std::wstring script = FoldPath(kCheckedScriptPath);
  const std::wstring logo = FoldPath(kCheckedLogoPath);
  std::wstring entryPath;
  for (const PackageEntry& entry : entries) {
    if (entries.GetPath(entry, &entryPath) != kOk) {
      ReportError(path, "not enough memory to list the package");
      return false;
    }
    std::wstring folded = FoldPath(entryPath);
    // Leading and trailing backslashes are trimmed after folding, so a folded "\a\b\" becomes
    // "a\b", the same form as the directory prefixes collected below.
    if (!folded.empty() && folded[0] == L'\\') folded.erase(0, 1);
    if (!folded.empty() && folded.back() == L'\\') folded.pop_back();
    // Every directory above the entry holds something.
    for (size_t at = folded.find(L'\\'); at != std::wstring::npos;
         at = folded.find(L'\\', at + 1)) {
      // For a folded "a\b\c.txt" the loop inserts "a" and "a\b"; the entry itself is added below
      // as a file or a directory.
      view->directories.insert(folded.substr(0, at));
    }
    // Directory entries have no bytes, so they are recorded and skipped before any offset is used.
    if (entry.IsDirectory()) {
      view->directories.insert(folded);
      continue;
    }
    view->files.insert(folded);
    // The entry's offset and size index the same in-memory package that the reader was attached
    // to.
    const uint8_t* bytes = package.data() + entry.offset;
    // Only exact matches on the folded script and logo paths are captured; a later entry with the
    // same folded path replaces the earlier bytes.
    if (folded == script) {
      view->script.assign(bytes, bytes + entry.size);
      view->hasScript = true;
    } else if (folded == logo) {
      view->logo.assign(bytes, bytes + entry.size);
      view->hasLogo = true;
    }
  }
  return true;
}

int RunCheck(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  ParsedArgs args;
  if (!ParseArgs("check", argc, argv, {"--codepage"}, &args)) return kExitUsage;
  uint32_t codePage;
  // Exactly one DIR or SETUP.exe is required. --codepage only affects a directory, which is packed
  // with it.
  if (args.positional.size() != 1 || !ParseCodePage(args.Option("--codepage"), &codePage)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::vector<uint8_t> package;
  PackageView view;
  // A failure to load or list the package is reported inside these helpers and ends the check with
  // status 1, without the summary line.
  if (!LoadPackage(args.positional[0], codePage, &package) ||
      !ViewPackage(args.positional[0], package, &view)) {
    return kExitBadInput;
  }
  const std::string script = ToUtf8(kCheckedScriptPath);
  int errors = 0;
  int warnings = 0;
  // Digest findings come first and the script checks follow, so they print in that order.
  std::vector<CheckFinding> findings = CheckDigest(args.positional[0], package);
  for (CheckFinding& finding : CheckProduct(view)) findings.push_back(std::move(finding));
  for (const CheckFinding& finding : findings) {
    // A finding with a positive line is located as the script path in UTF-8 plus ":LINE"; any
    // other finding names the input argument as given.
    const std::string where =
        finding.line > 0 ? script + ":" + std::to_string(finding.line) : args.positional[0];
    std::printf("%s: %s: %s\n", where.c_str(), finding.error ? "error" : "warning",
                finding.message.c_str());
    // Picks which counter to increment; for example, one error and two warnings end with "1 error,
    // 2 warnings".
    ++(finding.error ? errors : warnings);
  }
  std::printf("%d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
              warnings == 1 ? "" : "s");
  // Warnings alone still exit 0; any error exits with kExitBadInput, which is status 1 as the
  // usage text says.
  return errors ? kExitBadInput : kExitOk;
}

const CommandRegistrar kRegistrar({"check", "check a product's package or setup before it ships",
                                   RunCheck});

}  // namespace
