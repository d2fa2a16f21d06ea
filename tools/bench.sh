#!/bin/sh
# Timings of whole kdj-replay runs on a 24 x 24 font of every JIS X 0208 code, and the peak
# memory of a run that browses every page and rebuilds the font.
#
# Usage: tools/bench.sh [BUILD-DIR] (default build-release; it must hold kdj-replay and
#        kdj-bench-fonts)
#        RUNS=N sets the timed runs per script (default 20).
# Uses hyperfine when installed (HYPERFINE=none: a plain loop), /usr/bin/time -v for memory.
set -eu

BUILD=${1:-build-release}
RUNS=${RUNS:-20}
HYPERFINE=${HYPERFINE:-hyperfine}
command -v "$HYPERFINE" >/dev/null 2>&1 || HYPERFINE=
REPLAY=$(cd "$BUILD" && pwd)/kdj-replay
FONTS=$(dirname "$REPLAY")/kdj-bench-fonts
for program in "$REPLAY" "$FONTS"; do
  [ -x "$program" ] || { echo "bench.sh: no $program (build kdj-replay and kdj-bench-fonts first)" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kdj-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# The fonts: JIS24.FNT (8836 codes, 24 x 24) to edit; for the font driver ANK16.FNT (8 x 16),
# KNJ16.FNT (16 x 16, every code) and DRV24.FNT (24 x 24, every third JIS row), as the
# in-process benchmark has them.
"$FONTS" "$WORK"
KDJ_FONTS=$WORK/ANK16.FNT:$WORK/KNJ16.FNT:$WORK/DRV24.FNT
export KDJ_FONTS

# Scripts. One key a line: the table empties the buffer whenever it reads a page.
PAGES=930   # PgDn from the first of the 94 pages to the last, PgUp back, five times over
KEYS=4600   # editor keys: Right 23 times, Left 23 times, a hundred times over
: >empty.txt
i=0; while [ $i -lt $PAGES ]; do
  if [ $((i / 93 % 2)) -eq 0 ]; then echo "key PgDn"; else echo "key PgUp"; fi; i=$((i + 1))
done >pages.txt
echo "key Enter" >editor0.txt   # Enter on the first character: the dot editor
{ cat editor0.txt
  i=0; while [ $i -lt $KEYS ]; do
    if [ $((i / 23 % 2)) -eq 0 ]; then echo "key Right"; else echo "key Left"; fi; i=$((i + 1))
  done; } >editor.txt
printf 'key ^Q\nkey ^P\nkey Space\nkey Left\nkey Space\nkey S-Enter\n' >rebuild.txt
head -n 93 pages.txt | cat - rebuild.txt >session.txt

# Every script ends with the program reading the keyboard: exit status 3.
for s in empty pages editor0 editor rebuild session; do
  status=0; "$REPLAY" --script $s.txt JIS24.FNT >/dev/null 2>&1 || status=$?
  [ $status -eq 3 ] || { echo "bench.sh: $s.txt ended with status $status, not 3" >&2; exit 1; }
done
cmp -s JIS24.FNT JIS24.NEW || { echo "bench.sh: the rebuilt font differs from the old" >&2; exit 1; }
rm -f JIS24.NEW

# Wall time of a script's runs in milliseconds: prints median, minimum, mean and deviation;
# the median goes into $MEDIAN.
timed() {
  name=$1
  if [ -n "$HYPERFINE" ]; then
    "$HYPERFINE" -N -i --style none --warmup 3 --runs "$RUNS" --export-json "$name.json" \
      "$REPLAY --script $name.txt JIS24.FNT" >/dev/null 2>hyperfine.log ||
      { cat hyperfine.log >&2; exit 1; }
    python3 -c "import json,sys; print(*[t*1e3 for t in json.load(open(sys.argv[1]))['results'][0]['times']])" \
      "$name.json" | tr ' ' '\n' >"$name.ms"
  else
    i=0; while [ $i -lt "$RUNS" ]; do
      t0=$(date +%s%N); "$REPLAY" --script "$name.txt" JIS24.FNT >/dev/null 2>&1 || true
      t1=$(date +%s%N); echo "$(((t1 - t0) / 1000))e-3"; i=$((i + 1))
    done >"$name.ms"
  fi
  set -- $(python3 -c "import sys,statistics as s; v=[float(x) for x in open(sys.argv[1])]; \
print('%.2f %.2f %.2f %.2f' % (s.median(v), min(v), s.mean(v), s.stdev(v)))" "$name.ms")
  printf '  %-12s %9s %9s %9s +- %s\n' "$name.txt" "$1" "$2" "$3" "$4"
  MEDIAN=$1
}

tool=loop; [ -n "$HYPERFINE" ] && tool="hyperfine $("$HYPERFINE" --version | cut -d' ' -f2)"
echo "kdj-replay on JIS24.FNT (8836 codes, 24 x 24), $RUNS runs each ($tool), wall time in ms:"
printf '  %-12s %9s %9s %9s\n' script median min "mean +- sd"
timed empty;   t_empty=$MEDIAN
timed pages;   t_pages=$MEDIAN
timed editor0; t_editor0=$MEDIAN
timed editor;  t_editor=$MEDIAN
timed rebuild; t_rebuild=$MEDIAN
python3 - "$t_empty" "$t_pages" "$t_editor0" "$t_editor" "$t_rebuild" "$PAGES" "$KEYS" <<'EOF'
import sys
e, p, e0, ed, r = map(float, sys.argv[1:6])
pages, keys = int(sys.argv[6]), int(sys.argv[7])
print("derived (differences of medians):")
print("  start-up to the first table screen  %8.2f ms (the whole process)" % e)
print("  one page change (PgDn, PgUp)        %8.3f ms" % ((p - e) / pages))
print("  one editor key (Right/Left)         %8.3f ms" % ((ed - e0) / keys))
print("  code map and rebuild                %8.2f ms" % (r - e))
EOF

# Peak memory: the start-up alone, and a session that browses every page and rebuilds.
echo "peak memory (maximum resident set size):"
for name in empty session; do
  /usr/bin/time -v "$REPLAY" --script $name.txt JIS24.FNT >/dev/null 2>time.txt || true
  printf '  %-12s %6s KiB\n' "$name.txt" "$(sed -n 's/.*Maximum resident set size (kbytes): *//p' time.txt)"
done

# Host system calls of the rebuild: the rebuild script's calls minus the empty script's
# (strace -c, when installed).
if command -v strace >/dev/null 2>&1; then
  echo "file system calls (strace -c): the empty script, and pages.txt and rebuild.txt minus it:"
  for name in empty pages rebuild; do
    strace -f -c -o "$name.strace" "$REPLAY" --script $name.txt JIS24.FNT >/dev/null 2>&1 || true
    rm -f JIS24.NEW
  done
  python3 - empty.strace pages.strace rebuild.strace <<'EOF2'
import sys
def counts(path):
    c = {}
    for line in open(path):
        f = line.split()
        if len(f) >= 5 and f[-1] not in ("syscall", "total") and f[3].isdigit():
            c[f[-1]] = int(f[3])
    return c
e, p, r = (counts(a) for a in sys.argv[1:4])
names = ["lseek", "read", "write", "pread64", "pwrite64", "openat", "close", "fstat",
         "newfstatat", "rename", "unlink"]
print("  %-12s %8s %8s %8s" % ("call", "empty", "pages", "rebuild"))
totals = [0, 0, 0]
for n in names:
    row = [e.get(n, 0), p.get(n, 0) - e.get(n, 0), r.get(n, 0) - e.get(n, 0)]
    totals = [t + v for t, v in zip(totals, row)]
    print("  %-12s %8d %8d %8d" % (n, *row))
print("  %-12s %8d %8d %8d" % ("together", *totals))
EOF2
fi
