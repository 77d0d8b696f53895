#!/bin/sh
# Builds the shared-object file fuzz target with clang++ (libFuzzer,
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
binary="$work/fuzz_read_sol_file"

# The VM stands on the running movie and the format layer.
if [ ! -x "$binary" ] || [ -n "$(find "$root/engine/avm1" "$root/engine/core" "$root/engine/swf" "$here" -newer "$binary" -name '*.[ch]*' | head -n 1)" ]; then
    echo "building $binary"
    clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I "$root" "$root"/engine/avm1/*.cpp "$root"/engine/avm1/builtins/*.cpp "$root"/engine/core/*.cpp \
        "$root"/engine/swf/*.cpp "$here/FuzzReadSolFile.cpp" \
        -lz -llzma -o "$binary"
fi

seeds=""
for directory in "$@"; do
    [ -d "$directory" ] && seeds="$seeds $directory"
done

exec "$binary" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2560 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" $seeds
