#!/bin/sh
# Builds one decoy DLL per name: decoy_dll.c with every export of Wine's
# 32-bit DLL of that name forwarded to "C:\windows\system32\NAME" (the
# system's own file; a 32-bit process reaches SysWOW64 through that name),
# by name and ordinal as the original has them. A name Wine has no DLL for
# gets a decoy without exports.
#   make_decoys.sh CC OBJDUMP WINE_I386_DIR DECOY_SOURCE OUT_DIR NAME...
set -eu
cc=$1 objdump=$2 wine_dir=$3 source=$4 out=$5
shift 5
mkdir -p "$out"
"$cc" -c -O2 -o "$out/decoy.o" "$source"
for name in "$@"; do
  def="$out/$name.def"
  {
    echo "LIBRARY $name.dll"
    echo "EXPORTS"
    if [ -f "$wine_dir/$name.dll" ]; then
      "$objdump" -p "$wine_dir/$name.dll" | awk -v target="C:\\\\windows\\\\system32\\\\$name" '
        /^Export Address Table -- Ordinal Base/ { base = $NF; table = 1; next }
        /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
        /^$/ { table = 0; names = 0; next }
        table && /\+base\[/ {
          ordinal = $0; sub(/.*\+base\[ */, "", ordinal); sub(/\].*/, "", ordinal)
          rva = $0; sub(/.*\] /, "", rva); split(rva, field, " ")
          if (field[1] != "0") used[ordinal + 0] = 1
          next
        }
        names && /^\t\[/ {
          index_ = $0; sub(/^\t\[ */, "", index_); sub(/\].*/, "", index_)
          export_ = $0; sub(/^\t\[ *[0-9]+\] /, "", export_)
          named[export_] = index_ + base
          next
        }
        END {
          for (export_ in named) {
            ordinal = named[export_]
            if (ordinal in given) printf "  %s = \"%s.%s\"\n", export_, target, export_
            else { printf "  %s = \"%s.%s\" @%d\n", export_, target, export_, ordinal; given[ordinal] = 1 }
          }
          for (ordinal in used)
            if (!(ordinal in given)) printf "  ordinal%d = \"%s.#%d\" @%d NONAME\n", ordinal, target, ordinal, ordinal
        }'
    fi
  } >"$def"
  "$cc" -shared -nostdlib -s -Wl,-e,_DecoyEntry@12 -o "$out/$name.dll" "$out/decoy.o" "$def" -lkernel32
done
