#!/bin/sh
# make install into a temporary root with a PREFIX of its own: the programs are stripped and
# run from where they are installed, the manual pages read without warnings, and make
# uninstall removes every file the install wrote. Uses its own build folder, so the manifest
# of a real install stays.
set -eu
cd "$(dirname "$0")/.."
MAKE=${MAKE:-make}
root=$(mktemp -d "${TMPDIR:-/tmp}/kdj-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
prefix=/opt/kdj
build=build-install-test
fail() {
  echo "test-install: $*" >&2
  exit 1
}

$MAKE --no-print-directory install DIST_BUILD=$build PREFIX=$prefix DESTDIR="$root" >/dev/null
version=$(sed -n 's/^project(kdj VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
bin=$root$prefix/bin
for program in kdj kdj-replay kdj-font; do
  [ -x "$bin/$program" ] || fail "$bin/$program is not installed"
  out=$("$bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
  if readelf -S "$bin/$program" | grep -q '\.debug_'; then fail "$program is not stripped"; fi
done
for page in kdj kdj-replay kdj-font; do
  file=$root$prefix/share/man/man1/$page.1.gz
  [ -f "$file" ] || fail "$file is not installed"
  warnings=$(man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done
zcat "$root$prefix/share/man/man1/kdj.1.gz" | grep -q "$prefix/share/doc/kdj/keys.md" ||
  fail "kdj.1 does not name the installed key guide"
for doc in README.md keys.md replay.md LICENSE NOTICE.md; do
  [ -f "$root$prefix/share/doc/kdj/$doc" ] || fail "$doc is not installed"
done

# The installed programs at work, away from the source and build folders.
work=$root/work
mkdir "$work"
cd "$work"
"$bin/kdj-font" new --size 16x16 --codes nonkanji -o F.FNT >/dev/null 2>&1 ||
  fail "kdj-font new failed"
"$bin/kdj-font" check F.FNT >/dev/null || fail "kdj-font check F.FNT failed"
printf 'key Esc\nkey y\n' | "$bin/kdj-replay" --trace out/trace.txt F.FNT ||
  fail "kdj-replay F.FNT: status $?"
[ "$(tail -n 1 out/trace.txt)" = "exit 0" ] || fail "the trace does not end with exit 0"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin/kdj" F.FNT >out/kdj.txt 2>&1 ||
  status=$?
[ $status = 6 ] && grep -q "Non support display mode." out/kdj.txt ||
  fail "kdj without a display: status $status, $(cat out/kdj.txt)"
cd - >/dev/null

$MAKE --no-print-directory uninstall DIST_BUILD=$build DESTDIR="$root" >/dev/null
left=$(find "$root$prefix" ! -type d)
[ -z "$left" ] || fail "left after make uninstall: $left"
[ ! -e "$root$prefix/share/doc/kdj" ] || fail "the documents' folder is left"
echo "test-install: make install and make uninstall with PREFIX=$prefix DESTDIR: passed"
