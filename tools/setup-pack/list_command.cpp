// setup-pack list FILE
#include <cstdio>
#include <string>

#include "command.h"
#include "package/package_reader.h"
#include "package_tree.h"
#include "tool_io.h"

namespace {

const char kUsage[] =
    "usage: setup-pack list FILE\n"
    "Prints the entries of a package, or of a setup executable's package\n"
    "(resource 256/170), in the order the setup program reads them: size and\n"
    "path; an empty directory shows <dir>.\n";

int RunList(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  ParsedArgs args;
  // list takes no options: any argument starting with a dash is rejected, except a lone "-", which
  // counts as positional.
  if (!ParseArgs("list", argc, argv, {}, &args)) return kExitUsage;
  if (args.positional.size() != 1) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::vector<uint8_t> package;
  CPackageReader reader;
  PackageEntryList entries;
  if (!ReadPackageFile(args.positional[0], &package, &reader, &entries)) return kExitBadInput;
  std::wstring path;
  // Entries are printed in the order ReadFileList produced them. Each path is rebuilt by GetPath,
  // which can fail for lack of memory.
  for (const PackageEntry& entry : entries) {
    if (entries.GetPath(entry, &path) != kOk) {
      ReportError(args.positional[0], "not enough memory to list the package");
      return kExitBadInput;
    }
    // A directory shows <dir> in the 12-wide size column, and file sizes are right-aligned there;
    // a 1024-byte file prints eight spaces, 1024, two spaces, then the path.
    if (entry.IsDirectory()) {
      std::printf("%12s  %s\n", "<dir>", ToUtf8(path).c_str());
    } else {
      std::printf("%12u  %s\n", static_cast<unsigned>(entry.size), ToUtf8(path).c_str());
    }
  }
  return kExitOk;
}

const CommandRegistrar kRegistrar({"list", "list the entries of a package or setup executable", RunList});

}  // namespace
