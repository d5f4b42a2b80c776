/*
 * Builds a synthetic setup script as one UTF-8 string whose size grows in proportion to the scale
 * argument. GenerateScript appends everything to one string in a fixed order: a SetupInfo block,
 * the chains from AppendChains, the strings from AppendStrings, an ActionDescString block, then
 * four AppendActions calls. Every action path refers to the deepest key of one chain. Expanding it
 * therefore walks four links down to the built-in pf32 macro, and the number of chains grows with
 * the scale.
 */
#include "script_generator.h"

#include <cstdio>

namespace {

// Action elements per unit of scale, split over the four action lists in GenerateScript.
constexpr int kActions = 2000;
constexpr int kChainKeys = 200;  // 50 chains of 4
constexpr int kChainDepth = 4;
constexpr int kLocalizedKeys = 100;

// Fills a format that takes up to three ints and ignores the ones it does not use; the output is
// capped at the 511 characters the buffer holds.
std::string Format(const char* format, int a, int b = 0, int c = 0) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

// Chain c: Dir<c>_0 refers to a built-in macro, Dir<c>_k to Dir<c>_(k-1).
void AppendChains(int chains, std::string* out) {
  *out += "  <CustomInfo>\n";
  for (int c = 0; c < chains; ++c) {
    *out += Format("    <Dir%d_0>$(pf32)\\Vendor %d</Dir%d_0>\n", c, c, c);
    // Each link appends "\Level<k>" to the link before it, so Dir3_3 expands to the pf32 value
    // followed by "\Vendor 3\Level1\Level2\Level3".
    for (int k = 1; k < kChainDepth; ++k) {
      *out += Format("    <Dir%d_%d>", c, k) + Format("$(Dir%d_%d)\\Level", c, k - 1) +
              Format("%d</Dir%d_%d>\n", k, c, k);
    }
  }
  *out += "  </CustomInfo>\n";
}

void AppendStrings(int count, std::string* out) {
  *out += "  <CustomString>\n";
  for (int i = 0; i < count; ++i) {
    *out += Format("    <IDS_TEXT_%d><zh_cn>安装第 %d 项</zh_cn>", i, i) +
            Format("<en_us>Installing item %d of $(ProductName)</en_us>", i) +
            Format("<zh_tw>安裝第 %d 項</zh_tw></IDS_TEXT_%d>\n", i, i);
  }
  *out += "  </CustomString>\n";
}

void AppendActions(const char* list, int first, int count, int chains, std::string* out) {
  *out += std::string("  <Action name=\"") + list + "\">\n";
  for (int i = first; i < first + count; ++i) {
    // Actions are dealt round-robin over the chains: at scale 1 there are 50 chains, so action 53
    // uses chain 3.
    const int chain = i % chains;
    // Every fourth action (i = 3, 7, 11, ...) is a registry write; the rest are file copies.
    if (i % 4 == 3) {
      *out += Format("    <AddRegister root=\"HKLM\" key=\"SOFTWARE\\Example\\Item%d\" ", i) +
              Format("name=\"Path\" value=\"$(Dir%d_3)\" ValueType=\"REG_SZ\"/>\n", chain);
    } else {
      *out += Format("    <File src=\"$(srcroot)PackageFiles\\file%d.dll\" ", i) +
              Format("dest=\"$(Dir%d_3)\\file%d.dll\" os=\"os64\"/>\n", chain, i);
    }
  }
  *out += "  </Action>\n";
}

}  // namespace

std::string GenerateScript(int scale) {
  // At scale 1 this is 200 / 4 = 50 chains of four keys; at scale 16 it is 800.
  const int chains = kChainKeys * scale / kChainDepth;
  const int actions = kActions * scale;
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>\n";
  out +=
      "  <SetupInfo>\n"
      "    <ProductCode>{6F1A2B3C-0000-4D5E-8F90-A1B2C3D4E5F6}</ProductCode>\n"
      "    <ProductName>Example Key Manager</ProductName>\n"
      "    <Publisher>Example</Publisher>\n"
      "    <Version>2.1.0.7</Version>\n"
      "    <InstallDir>$(Dir0_3)</InstallDir>\n"
      "  </SetupInfo>\n";
  AppendChains(chains, &out);
  AppendStrings(kLocalizedKeys * scale, &out);
  out +=
      "  <ActionDescString>\n"
      "    <File><zh_cn>复制 $[src]</zh_cn><en_us>Copying $[src]</en_us>"
      "<zh_tw>複製 $[src]</zh_tw></File>\n"
      "    <AddRegister><zh_cn>写入 $[path]</zh_cn><en_us>Writing $[path]</en_us>"
      "<zh_tw>寫入 $[path]</zh_tw></AddRegister>\n"
      "  </ActionDescString>\n";
  // The four ranges tile 0..actions-1 exactly; at scale 1 they are 0-999, 1000-1799, 1800-1899 and
  // 1900-1999. The last count is taken as a remainder, so rounding at other scales leaves no gap.
  AppendActions("Insall", 0, actions / 2, chains, &out);
  AppendActions("Uninstall", actions / 2, actions * 2 / 5, chains, &out);
  AppendActions("Install Finish", actions * 9 / 10, actions / 20, chains, &out);
  AppendActions("Uninstall Finish", actions * 19 / 20, actions - actions * 19 / 20, chains, &out);
  out += "</Config>\n";
  return out;
}
