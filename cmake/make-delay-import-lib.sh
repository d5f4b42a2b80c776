#!/bin/sh
# Writes a delay-import library for a system DLL: every function of the
# toolchain's import library for it, resolved at the first call through the
# delay-load helper instead of when the program starts.
#   make-delay-import-lib.sh NM DLLTOOL OBJCOPY IMPORT_LIB DLL_NAME OUTPUT
# For i686 import libraries (stdcall names: "__imp__Name@N" becomes the
# import of "Name").
set -eu
nm=$1 dlltool=$2 objcopy=$3 import_lib=$4 dll=$5 output=$6
def=$output.def
{
  echo "LIBRARY $dll"
  echo "EXPORTS"
  "$nm" "$import_lib" | sed -n 's/^[0-9a-f]* I __imp__//p' | LC_ALL=C sort -u
} >"$def"
[ "$(wc -l <"$def")" -gt 2 ] || { echo "$import_lib names no function of $dll" >&2; exit 1; }
rm -f "$output"
"$dlltool" --kill-at --input-def "$def" --output-delaylib "$output"
# ld drops an import library's code section when nothing calls the function
# by its own name (callers declared dllimport go through its slot alone),
# as the loader fills that slot. Here the slot starts out pointing into that
# section, at the call of the delay-load helper: it must stay. ld spares
# sections that are not marked as code; the linker script still places them
# in .text.
"$objcopy" --rename-section '.text=.text$delay,contents,alloc,load,readonly,data' "$output"
