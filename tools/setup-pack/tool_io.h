// File access for setup-pack by UTF-8 path, on Linux and Windows alike.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// fopen with a UTF-8 path (wide on Windows). mode as for fopen ("rb", "wb").
FILE* OpenFileUtf8(const std::string& path, const char* mode);

// Reads a whole file; false with `error` set to a short reason.
bool ReadFileUtf8(const std::string& path, std::vector<unsigned char>* out, std::string* error);

// Writes a whole file (replacing it); false with `error` set.
bool WriteFileUtf8(const std::string& path, const void* data, size_t size, std::string* error);

// Prints "setup-pack: WHAT: REASON" on stderr, one line.
void ReportError(const std::string& what, const std::string& reason);
