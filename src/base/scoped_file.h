// ScopedFile: a C runtime stream owned like every other handle.
#pragma once

#include <cstdio>

#include "base/scoped_resource.h"

namespace stdio_traits {

struct File {
  using Type = FILE*;
  static Type Invalid() { return nullptr; }
  static void Close(Type file) { std::fclose(file); }
};

}  // namespace stdio_traits

using ScopedFile = ScopedResource<stdio_traits::File>;
