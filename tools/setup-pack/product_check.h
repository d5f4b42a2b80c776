// The checks of `setup-pack check`: what a product's setup would stumble
// over, found without running it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct CheckFinding {
  int line = 0;  // 1-based line of the script; 0 for the package as a whole
  bool error = false;
  std::string message;  // UTF-8
};

// The package as the check sees it: every path below the extraction root,
// without its leading "\", lowered (Windows finds files whatever their
// letter case), with the bytes of the files it reads.
struct PackageView {
  std::set<std::wstring> files;
  std::set<std::wstring> directories;  // every directory that holds something, or is empty
  std::vector<uint8_t> script;
  bool hasScript = false;
  std::vector<uint8_t> logo;
  bool hasLogo = false;
};

// The package path of the script and of the logo the dialog draws.
extern const wchar_t kCheckedScriptPath[];
extern const wchar_t kCheckedLogoPath[];

// Lowers ASCII letters: what two package paths are compared by.
std::wstring FoldPath(const std::wstring& path);

// Every finding for the package, in order of line.
std::vector<CheckFinding> CheckProduct(const PackageView& package);
