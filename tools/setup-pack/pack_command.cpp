// setup-pack pack DIR -o FILE [--codepage 936|1252]
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/scoped_file.h"
#include "command.h"
#include "package_tree.h"
#include "tool_io.h"

namespace {

const char kUsage[] =
    "usage: setup-pack pack DIR -o FILE [--codepage 936|1252]\n"
    "Writes DIR as a package, with DIR's own name as the single top entry.\n"
    "Names are stored in the given ANSI code page (default 936); entries are\n"
    "in sorted order, so the same tree always gives the same bytes.\n";

int RunPack(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  ParsedArgs args;
  // -o and --codepage take values; DIR is the only positional.
  if (!ParseArgs("pack", argc, argv, {"-o", "--codepage"}, &args)) return kExitUsage;
  const std::string* output = args.Option("-o");
  uint32_t codePage;
  if (args.positional.size() != 1 || !output ||
      !ParseCodePage(args.Option("--codepage"), &codePage)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  PackTreeNode top;
  PackError error;
  // The whole tree is scanned and its names checked before the output file is created, so a bad
  // name leaves no file behind.
  if (!ScanPackTree(args.positional[0], codePage, &top, &error)) {
    ReportError(error.what, error.reason);
    return kExitBadInput;
  }
  // The file is opened in binary mode, so the package bytes are written unchanged on Windows.
  ScopedFile file(OpenFileUtf8(*output, "wb"));
  if (!file) {
    ReportError(*output, "cannot be created");
    return kExitBadInput;
  }
  FilePackageSink sink(file.Get());
  const bool written = WritePackTree(top, &sink, &error);
  // fclose flushes buffered data, so a failing close is also a write error. It is recorded only
  // when writing succeeded, which keeps the first error.
  if (std::fclose(file.Release()) != 0 && written) error = {*output, "write error"};
  // On any failure the partial output is removed, ignoring errors, and the error is then reported.
  if (!written || !error.reason.empty()) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(*output), ignored);
    ReportError(error.what, error.reason);
    return kExitBadInput;
  }
  return kExitOk;
}

const CommandRegistrar kRegistrar({"pack", "write a directory tree as a package file", RunPack});

}  // namespace
