#!/bin/sh
# Builds the fuzz target of the AMF0 files (shared objects, FLV script tags) with clang++ (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) straight from the VM's
# sources and runs it.
#
#   run-fuzz.sh SECONDS WORKDIR [SEEDDIR...]
#
# The corpus grows in WORKDIR/corpus; a crash is left in WORKDIR/artifacts and
# makes the script fail. Exits 77 (skipped) when clang++ is not installed.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 SECONDS WORKDIR [SEEDDIR...]" >&2
    exit 2
fi
seconds=$1
work=$2
shift 2

if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found: the shared-object fuzz target is skipped"
    exit 77
fi

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkdir -p "$work/corpus" "$work/artifacts"
binary="$work/fuzz_amf0_files"

# The VM stands on the running movie and the format layer; their sources
# are the ones their CMake targets list.
sources() {
    sed -n '/add_library/,/)/p' "$root/$1/CMakeLists.txt" | grep -oE '[A-Za-z0-9_/]+[.]cpp' | sed "s|^|$root/$1/|"
}
if [ ! -x "$binary" ] || [ -n "$(find "$root/engine/avm1" "$root/engine/core" "$root/engine/swf" "$here" -newer "$binary" -name '*.[ch]*' | head -n 1)" ]; then
    echo "building $binary"
    # The VM is large: its sources compile side by side, then link once.
    objects="$work/objects"
    rm -rf "$objects"
    mkdir -p "$objects"
    for source in $(sources engine/avm1) $(sources engine/core) $(sources engine/swf) "$here/FuzzAmf0Files.cpp"; do
        echo "$source"
    done | xargs -P "$(nproc)" -n 1 sh -c 'clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I "$0" \
        -c "$2" -o "$1/$(echo "$2" | tr / _).o"' "$root" "$objects"
    clang++ -fsanitize=fuzzer,address,undefined "$objects"/*.o -lz -llzma -o "$binary"
fi

seeds=""
for directory in "$@"; do
    [ -d "$directory" ] && seeds="$seeds $directory"
done

exec "$binary" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2560 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" $seeds
