// setup-pack build --stub STUB.exe DIR -o OUT.exe [--codepage 936|1252]
#include <cstdio>

#include "command.h"
#include "package/package_digest.h"
#include "package/package_format.h"
#include "package_tree.h"
#include "pe_image.h"
#include "tool_io.h"

namespace {

const char kUsage[] =
    "usage: setup-pack build --stub STUB.exe DIR -o OUT.exe [--codepage 936|1252]\n"
    "Writes a setup executable: the stub with DIR packed into its resource of\n"
    "type 256, id 170 (added, or replaced), the package's SHA-256 digest in\n"
    "type 256, id 171, with which setup refuses a damaged download, everything\n"
    "else in the stub kept, and a fresh PE checksum. A signature of the stub\n"
    "is dropped; sign OUT.exe.\n";

int RunBuild(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  ParsedArgs args;
  // --stub, -o and --codepage each take the next argument as their value; any other argument
  // starting with a dash fails parsing.
  if (!ParseArgs("build", argc, argv, {"--stub", "-o", "--codepage"}, &args)) return kExitUsage;
  const std::string* stub = args.Option("--stub");
  const std::string* output = args.Option("-o");
  uint32_t codePage;
  // Exactly one positional DIR is required, plus both --stub and -o. A missing --codepage becomes
  // 936 in ParseCodePage, and any value other than 936 or 1252 is refused.
  if (args.positional.size() != 1 || !stub || !output ||
      !ParseCodePage(args.Option("--codepage"), &codePage)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  PackTreeNode top;
  PackError error;
  // The tree is scanned and every name checked before the stub is read, so a bad DIR is reported
  // without the stub being opened.
  if (!ScanPackTree(args.positional[0], codePage, &top, &error)) {
    ReportError(error.what, error.reason);
    return kExitBadInput;
  }
  std::vector<uint8_t> stubBytes;
  PeImage image;
  if (!ReadFileUtf8(*stub, &stubBytes, &error.reason) ||
      !image.Parse(std::move(stubBytes), &error.reason)) {
    ReportError(*stub, error.reason);
    return kExitBadInput;
  }
  // The package is built in memory because its digest must be computed before either resource goes
  // into the image.
  MemoryPackageSink package;
  if (!WritePackTree(top, &package, &error)) {
    ReportError(error.what, error.reason);
    return kExitBadInput;
  }
  // The digest covers exactly the bytes stored in resource 170, which is what check's CheckDigest
  // computes again.
  CSha256 sha;
  sha.Update(package.Bytes().data(), package.Bytes().size());
  std::vector<uint8_t> digest(kSha256Bytes);
  sha.Finish(digest.data());
  // This move hands over the package bytes, so the hash above must be taken first.
  image.SetResource(kPackageResourceType, kPackageResourceId, std::move(package.Bytes()));
  image.SetResource(kPackageResourceType, kPackageDigestResourceId, std::move(digest));
  std::vector<uint8_t> setup;
  // The whole executable is produced in memory, so the output file is written only once the image
  // is complete.
  if (!image.Write(&setup, &error.reason)) {
    ReportError(*stub, error.reason);
    return kExitBadInput;
  }
  if (!WriteFileUtf8(*output, setup.data(), setup.size(), &error.reason)) {
    ReportError(*output, error.reason);
    return kExitBadInput;
  }
  return kExitOk;
}

// Registration runs during static initialization, before main looks the command up by name.
const CommandRegistrar kRegistrar({"build", "write a setup executable: a stub with a packed directory", RunBuild});

}  // namespace
