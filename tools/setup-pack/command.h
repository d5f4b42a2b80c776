// Subcommands of setup-pack. Each *_command.cpp defines its commands and
// registers them with a static CommandRegistrar.
#pragma once

enum ToolExit : int {
  kExitOk = 0,
  kExitBadInput = 1,  // the input (a file, a tree, a script) is wrong
  kExitUsage = 2,     // the command line is wrong
};

struct ToolCommand {
  const char* name;     // "pack"
  const char* summary;  // one line for "setup-pack --help"
  // argv[0] is the command's name; arguments are UTF-8 on every host.
  int (*run)(int argc, char** argv);
};

class CommandRegistrar {
 public:
  explicit CommandRegistrar(const ToolCommand& command);
};

// True when argv holds "--help" or "-h" (commands print their usage then).
bool WantsHelp(int argc, char** argv);
