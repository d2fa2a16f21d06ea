#!/bin/sh
# Timings of kdj-font making fonts: a 24 x 24 JIS X 0208 font from the installed bitmap fonts,
# a 32 x 32 one from a scalable font (IPA Gothic), a 16 x 16 one coded in Unicode, and a PCF
# font converted.
#
# Usage: tools/bench_fonts.sh [BUILD-DIR] (default build-release; it must hold kdj-font)
#        RUNS=N sets the timed runs (default 10).
set -eu

BUILD=${1:-build-release}
RUNS=${RUNS:-10}
TOOL=$(cd "$BUILD" && pwd)/kdj-font
[ -x "$TOOL" ] || { echo "bench_fonts.sh: no $TOOL (build the kdj-font target first)" >&2; exit 1; }
command -v hyperfine >/dev/null 2>&1 || { echo "bench_fonts.sh: hyperfine is not installed" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kdj-bench-fonts.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
unset KDJ_FONTS

hyperfine --runs "$RUNS" --warmup 1 --export-markdown fonts.md \
  -n "new 24x24 jis0208 (bitmap fonts)" "$TOOL new --size 24x24 --codes jis0208 -o J24.FNT --force" \
  -n "new 32x32 jis0208 (IPA Gothic)" \
  "$TOOL new --size 32x32 --codes jis0208 --font /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf -o J32.FNT --force" \
  -n "new 16x16 jis0208 --unicode" "$TOOL new --size 16x16 --codes jis0208 --unicode -o U16.FNT --force" \
  -n "convert jiskan16.pcf.gz" "$TOOL convert /usr/share/fonts/X11/misc/jiskan16.pcf.gz -o K16.FNT --force" \
  >/dev/null
cat fonts.md
/usr/bin/time -v "$TOOL" new --size 32x32 --codes jis0208 \
  --font /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf -o J32.FNT --force 2>&1 >/dev/null |
  sed -n 's/^.*Maximum resident set size (kbytes): /peak memory, new 32x32 (KiB): /p'
