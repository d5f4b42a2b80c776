// setup-pack extract FILE DEST [--only PATH]
#include <cstdio>
#include <filesystem>

#include "base/file_system.h"
#include "command.h"
#include "package/package_reader.h"
#include "package_tree.h"
#include "tool_io.h"

namespace {

const char kUsage[] =
    "usage: setup-pack extract FILE DEST [--only PATH]\n"
    "Extracts a package, or a setup executable's package, below DEST as the\n"
    "setup program does. --only takes an entry's path as 'list' prints it\n"
    "(for example \\PackageFiles\\SetupScript.xml), compared ignoring case.\n";

int RunExtract(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  ParsedArgs args;
  // --only is the only option and takes a value; FILE and DEST must be the two positionals.
  if (!ParseArgs("extract", argc, argv, {"--only"}, &args)) return kExitUsage;
  if (args.positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string& file = args.positional[0];
  std::vector<uint8_t> package;
  CPackageReader reader;
  PackageEntryList entries;
  // ReadPackageFile reports its own error. package stays in scope through Extract, because the
  // reader was attached to its bytes.
  if (!ReadPackageFile(file, &package, &reader, &entries)) return kExitBadInput;
  std::error_code ignored;
  std::wstring destination =
      std::filesystem::absolute(PathFromUtf8(args.positional[1]), ignored).wstring();
  if (destination.back() != L'\\' && destination.back() != L'/') {
    destination += static_cast<wchar_t>(std::filesystem::path::preferred_separator);
  }
  // The whole chain of directories down to DEST is created before extraction, and a failing
  // ResultCode is printed as a number.
  const ResultCode created = CreateDirectoryChain(destination.c_str());
  if (created != kOk) {
    ReportError(args.positional[1], "cannot create the directory (error " + std::to_string(created) + ")");
    return kExitBadInput;
  }
  const std::string* only = args.Option("--only");
  // Without --only, the filter is an empty wide string, passed to Extract as such.
  const std::wstring filter = only ? FromUtf8(*only) : std::wstring();
  if (!reader.Extract(entries, filter.c_str(), destination.c_str())) {
    // With --only the message names the requested path, since a missing entry and a failed write
    // cannot be told apart from Extract's result.
    ReportError(only ? *only : args.positional[1],
                only ? "no such entry, or it cannot be written" : "extraction failed");
    return kExitBadInput;
  }
  return kExitOk;
}

const CommandRegistrar kRegistrar({"extract", "extract a package or setup executable", RunExtract});

}  // namespace
