// Script problems in words, for the commands that explain a script to a
// packager.
#pragma once

#include <cstdint>
#include <string>

#include "script/script_failure.h"

// Script text (in the script's code page) as UTF-8; the bytes as they are
// when they do not convert.
std::string ScriptTextAsUtf8(const char* text, uint32_t codePage);

// " at row R, column C: the parser's text", or less when it knows less.
std::string DescribeXmlPosition(const XmlParseError& error);

// What went wrong in loading or expanding, one line.
std::string DescribeScriptFailure(const ScriptFailure& failure, uint32_t codePage);
