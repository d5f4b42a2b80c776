/*
 * Builds the command lines that delete, add and list the root certificate in one browser
 * certificate database. It also decides which package file is the certificate, and whether a text
 * survives a round trip through the ANSI code page.
 */
#include "browser/cert_commands.h"

#include <cwchar>

#include "base/ascii.h"
#include "base/codepage.h"

namespace {

// Tries a match starting at each character of `text`, comparing ASCII letters without case, and
// returns true once every character of `part` has matched; an empty `part` therefore matches any
// non-empty text.
bool ContainsIgnoringCase(const wchar_t* text, const wchar_t* part) {
  for (; *text; ++text) {
    size_t i = 0;
    while (part[i] && text[i] && AsciiToLower(text[i]) == AsciiToLower(part[i])) ++i;
    if (!part[i]) return true;
  }
  return false;
}

}  // namespace

bool IsRootCertificateEntry(const wchar_t* fullPath, const wchar_t* name) {
  if (!fullPath || !name) return false;
  return std::wcsstr(fullPath, L".cer") != nullptr && ContainsIgnoringCase(name, L"root");
}

bool HasAnsiForm(const std::wstring& text) {
  std::string ansi;
  std::wstring back;
  // A conversion that fails either way, or a round trip that gives back different text, gives
  // false.
  return WideToMultiByte(kCodePageAnsi, text.data(), text.size(), &ansi) &&
         MultiByteToWide(kCodePageAnsi, ansi.data(), ansi.size(), &back) && back == text;
}

ResultCode FormatDeleteCommand(const char* databasePrefix, const char* profilePath,
                               NarrowCommandLineBuffer* command) {
  return command->Format("certutil.exe -D -n \"%s\" -d \"%s%s\"", kRootCertNickname,
                         databasePrefix, profilePath);
}

ResultCode FormatAddCommand(const char* certificateFile, const char* databasePrefix,
                            const char* profilePath, NarrowCommandLineBuffer* command) {
  // The name is quoted: a space in it would otherwise end certutil's -i
  // argument. certutil ignores the second file argument.
  return command->Format(
      "certutil.exe -A -n \"%s\" -t \"CT,C,C\" -i \"%s\" .\\VoWssRoot.cer -d \"%s%s\"",
      kRootCertNickname, certificateFile, databasePrefix, profilePath);
}

ResultCode FormatListCommand(const char* databasePrefix, const char* profilePath,
                             NarrowCommandLineBuffer* command) {
  return command->Format("certutil.exe -L -d \"%s%s\"", databasePrefix, profilePath);
}
