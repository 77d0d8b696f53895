#!/bin/sh
# Builds the HTML text fuzz target (the text fields' HTML reader and writer
# and the line layout) with clang++, libFuzzer and the sanitizers, and runs it.
#
#   run-fuzz.sh SECONDS WORKDIR SEEDDIR
#
# Exits 77 (skipped) when clang++ is not installed; a crash is left in
# WORKDIR/artifacts and fails the run.
set -eu
if [ $# -lt 3 ]; then
    echo "usage: $0 SECONDS WORKDIR SEEDDIR" >&2
    exit 2
fi
if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found: the HTML text fuzz target is skipped"
    exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkdir -p "$2/corpus" "$2/artifacts"
binary="$2/fuzz_html_text"
core="$root/engine/core"
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -I "$root" \
    "$core/HtmlText.cpp" "$core/StyledText.cpp" "$core/TextFormat.cpp" "$core/TextFonts.cpp" "$core/TextLayout.cpp" \
    "$here/FuzzHtmlText.cpp" -o "$binary"
exec "$binary" -max_total_time="$1" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$2/artifacts/" "$2/corpus" "$3"
