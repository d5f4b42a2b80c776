// The fixed texts of the Firefox root certificate step: which file in the
// package is the certificate, and the certutil command lines for one
// certificate database. Portable, so that the command lines are tested
// natively; the step itself is in win/firefox_cert_import.h.
#pragma once

#include <string>

#include "base/result_codes.h"
#include "base/text_buffer.h"

// The package's certificate directory, below the extraction root.
constexpr wchar_t kCertDirectoryName[] = L"PackageFiles\\CertToReg";
// The nickname the certificate has in Firefox.
constexpr char kRootCertNickname[] = "VOWSSROOT";
// Before a profile path, it makes certutil open the SQLite database
// (cert9.db) instead of the older one (cert8.db).
constexpr char kSqlDatabasePrefix[] = "sql:";

// True when a directory entry is the root certificate: its full path
// contains ".cer" (in that letter case) and its name contains "root" (in
// any letter case).
bool IsRootCertificateEntry(const wchar_t* fullPath, const wchar_t* name);

// True when `text` comes back unchanged from the ANSI code page, so that a
// command line in that code page can carry it.
bool HasAnsiForm(const std::wstring& text);

// The command lines, in the ANSI code page, for the database that
// `databasePrefix` (empty or kSqlDatabasePrefix) and `profilePath` name.
// kErrBufferTooSmall when the line was cut at the buffer's end.
[[nodiscard]] ResultCode FormatDeleteCommand(const char* databasePrefix, const char* profilePath,
                                             NarrowCommandLineBuffer* command);
// `certificateFile` is the certificate's name in the current directory.
[[nodiscard]] ResultCode FormatAddCommand(const char* certificateFile, const char* databasePrefix,
                                          const char* profilePath,
                                          NarrowCommandLineBuffer* command);
[[nodiscard]] ResultCode FormatListCommand(const char* databasePrefix, const char* profilePath,
                                           NarrowCommandLineBuffer* command);
