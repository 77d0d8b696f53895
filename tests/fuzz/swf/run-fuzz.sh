#!/bin/sh
# Builds the movie-parser fuzz target with clang++ (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) straight from the library sources and runs it.
#
#   run-fuzz.sh SECONDS WORKDIR [SEEDDIR...]
#
# The corpus grows in WORKDIR/corpus; a crash is left in WORKDIR/artifacts and
# makes the script fail. Exits 77 (skipped) when clang++ is not installed.
set -eu
# Seed folder paths must not contain spaces (they are passed unquoted).

if [ $# -lt 2 ]; then
    echo "usage: $0 SECONDS WORKDIR [SEEDDIR...]" >&2
    exit 2
fi
seconds=$1
work=$2
shift 2

if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found: the SWF fuzz target is skipped"
    exit 77
fi

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkdir -p "$work/corpus" "$work/artifacts"
binary="$work/fuzz_parse_movie"

# Rebuild only when a source is newer than the binary.
if [ ! -x "$binary" ] || [ -n "$(find "$root/engine/swf" "$here" -newer "$binary" -name '*.[ch]*' | head -n 1)" ]; then
    echo "building $binary"
    clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I "$root" "$root"/engine/swf/*.cpp "$here/FuzzParseMovie.cpp" \
        -lz -llzma -o "$binary"
fi

# Seed folders that do not exist (no crash fixtures yet) are left out.
seeds=""
for directory in "$@"; do
    [ -d "$directory" ] && seeds="$seeds $directory"
done

# The 512 MiB cap on an uncompressed movie, plus the sanitizers' overhead,
# fits in the memory limit below; anything above it is a fault.
exec "$binary" -max_total_time="$seconds" -rss_limit_mb=2560 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" $seeds
