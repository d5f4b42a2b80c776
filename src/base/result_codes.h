// Result codes shared by every subsystem.
//
// Operations answer 0 on success. On failure they answer one of the codes
// below, or a Windows error code / COM result passed on unchanged.
#pragma once

#include <cstdint>

using ResultCode = uint32_t;

constexpr ResultCode kOk = 0;

// A memory allocation failed, or a fixed-size buffer has no room left.
constexpr ResultCode kErrNoMemory = 0xE0600002;
// Required input data missing or malformed.
constexpr ResultCode kErrBadData = 0xE0600003;
// The caller's output buffer is too small (the output was cut).
constexpr ResultCode kErrBufferTooSmall = 0xE0600005;
// A null or empty value where one is required, or a facility that is missing.
constexpr ResultCode kErrInvalidArg = 0xE0600007;
// The requested item does not exist (script value, action list, bag key...).
constexpr ResultCode kErrNotFound = 0xE0600008;
// Opening a file or a named kernel object failed.
constexpr ResultCode kErrOpenFailed = 0xE0600015;
// No process with the wanted name was found.
constexpr ResultCode kErrProcessNotFound = 0xE0600017;
// The progress callback stopped the run.
constexpr ResultCode kErrStoppedByCallback = 0xE0603007;
// An element has no attribute of that name.
constexpr ResultCode kErrNoAttribute = 0xE0607003;
// Text that is not well-formed XML.
constexpr ResultCode kErrBadXml = 0xE0609000;
// No description template for an action kind; a process action's zero pid.
constexpr ResultCode kErrNoTemplate = 0xE0609001;
// General failure; also: not running with administrator rights.
constexpr ResultCode kErrGeneral = 0xE0FFFFFF;
// A file ended before its full length was read.
constexpr ResultCode kErrReadShort = 0xFFFFFFFE;
// A text has no form in the code page asked for.
constexpr ResultCode kErrConversionFailed = 0xFFFFFFFF;

// Windows error codes that portable code answers or compares against.
constexpr ResultCode kWinErrFileNotFound = 2;      // ERROR_FILE_NOT_FOUND
constexpr ResultCode kWinErrPathNotFound = 3;      // ERROR_PATH_NOT_FOUND
constexpr ResultCode kWinErrAccessDenied = 5;      // ERROR_ACCESS_DENIED
constexpr ResultCode kWinErrDiskFull = 112;        // ERROR_DISK_FULL
constexpr ResultCode kWinErrNameTooLong = 206;     // ERROR_FILENAME_EXCED_RANGE
constexpr ResultCode kWinErrAlreadyExists = 183;   // ERROR_ALREADY_EXISTS

// True for the system's own failure codes (as opposed to Windows errors).
constexpr bool IsSetupErrorCode(ResultCode code) {
  return (code & 0xFFF00000u) == 0xE0600000u || code == kErrGeneral;
}

// A short English name for a code, for tools and test output.
// Unknown codes give nullptr.
const char* ResultCodeName(ResultCode code);
