// setup-pack: what packagers use to build, inspect and check a product's setup.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"

#ifdef _WIN32
#include "base/dual_string.h"
#endif

namespace {

// The vector is a function-local static, so registrars in other files can push their commands
// during static initialization, whatever order those files are initialized in.
std::vector<ToolCommand>& Commands() {
  static std::vector<ToolCommand> commands;
  return commands;
}

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: setup-pack COMMAND [ARGS...]   (setup-pack COMMAND --help)\n\ncommands:\n");
  for (const ToolCommand& command : Commands()) {
    // Commands are listed in registration order, with names padded to 12 columns.
    std::fprintf(out, "  %-12s %s\n", command.name, command.summary);
  }
}

int RunTool(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  // Only a leading --help or -h prints the list of commands; after a command name, the command's
  // own WantsHelp handles it.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(stdout);
    return kExitOk;
  }
  for (const ToolCommand& command : Commands()) {
    // The command receives argv shifted by one, so its argv[0] is its own name, as ToolCommand
    // expects.
    if (std::strcmp(command.name, argv[1]) == 0) return command.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "setup-pack: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return kExitUsage;
}

}  // namespace

CommandRegistrar::CommandRegistrar(const ToolCommand& command) { Commands().push_back(command); }

bool WantsHelp(int argc, char** argv) {
  // The scan starts after argv[0] and any later position counts, so even a value following an
  // option, as in "-o -h", asks for help.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> utf8;
  // Each wide argument is narrowed to UTF-8. utf8 owns the strings for as long as the pointers are
  // used, and a trailing null closes the array as it does for main.
  for (int i = 0; i < argc; ++i) {
    CDualString arg(argv[i]);
    utf8.emplace_back(arg.Narrow());
  }
  std::vector<char*> pointers;
  for (std::string& arg : utf8) pointers.push_back(&arg[0]);
  pointers.push_back(nullptr);
  return RunTool(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return RunTool(argc, argv); }
#endif
