/*
 * Names setup's own result codes in English for tools and tests. Windows errors passed through,
 * such as kWinErrAccessDenied, and any other unlisted value get nullptr, so callers must check
 * before printing.
 */
#include "base/result_codes.h"

const char* ResultCodeName(ResultCode code) {
  switch (code) {
    case kOk: return "success";
    case kErrNoMemory: return "out of memory or buffer full";
    case kErrBadData: return "required data missing or malformed";
    case kErrBufferTooSmall: return "output buffer too small";
    case kErrInvalidArg: return "invalid argument";
    case kErrNotFound: return "item not found";
    case kErrOpenFailed: return "cannot open file or kernel object";
    case kErrProcessNotFound: return "no such process";
    case kErrStoppedByCallback: return "stopped by the progress callback";
    case kErrNoAttribute: return "attribute missing";
    case kErrBadXml: return "not well-formed XML";
    case kErrNoTemplate: return "no description template";
    case kErrGeneral: return "general failure";
    // kErrReadShort and kErrConversionFailed lie outside the 0xE06 range that IsSetupErrorCode
    // checks, yet they are named here.
    case kErrReadShort: return "file ended early";
    case kErrConversionFailed: return "no form in that code page";
    default: return nullptr;
  }
}
