#include "package/win/package_resource.h"

#include <windows.h>

#include "package/package_format.h"

// The image is mapped from the program's file, so the bytes are read in from
// there as the extraction touches them; copying them first would cost the
// package's size in private memory and a second pass over every byte.
bool LoadPackageResource(uint16_t id, const uint8_t** bytes, uint32_t* length) {
  if (!bytes || !length) return false;
  const HMODULE module = ::GetModuleHandleW(nullptr);
  const HRSRC resource =
      ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kPackageResourceType));
  if (!resource) return false;
  const DWORD size = ::SizeofResource(module, resource);
  const HGLOBAL loaded = ::LoadResource(module, resource);
  const void* locked = loaded ? ::LockResource(loaded) : nullptr;
  if (!locked || size == 0) return false;
  *bytes = static_cast<const uint8_t*>(locked);
  *length = size;
  return true;
}
