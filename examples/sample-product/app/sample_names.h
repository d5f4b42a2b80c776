// What the sample product's program, its COM server and the tests that
// check an installation of it agree on.
#pragma once

#include <windows.h>

namespace sample {

constexpr wchar_t kProductName[] = L"Sample Product";
// {5A3E7C10-2B4D-4F6A-8C9E-0D1F2A3B4C5D}
constexpr CLSID kComClassId = {0x5a3e7c10, 0x2b4d, 0x4f6a,
                               {0x8c, 0x9e, 0x0d, 0x1f, 0x2a, 0x3b, 0x4c, 0x5d}};
constexpr wchar_t kComClassKey[] = L"CLSID\\{5A3E7C10-2B4D-4F6A-8C9E-0D1F2A3B4C5D}";

}  // namespace sample
