#!/bin/sh
# make install to two prefixes of a temporary folder and to a third below a DESTDIR: the
# programs are stripped and run from where they are installed, the manual pages read without
# warnings, the desktop entry is valid and the MIME database knows FONTX2 files by their
# bytes; make uninstall of one prefix removes every file and folder that install made there
# and nothing of the others', and refuses a prefix nothing was installed to. Uses its own
# build folder, so the manifests of real installs stay.
set -eu
cd "$(dirname "$0")/.."
MAKE=${MAKE:-make}
root=$(mktemp -d "${TMPDIR:-/tmp}/kdj-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
build=build-install-test
rm -rf "$build/manifests"
fail() {
  echo "test-install: $*" >&2
  exit 1
}
install() {
  $MAKE --no-print-directory install DIST_BUILD=$build "$@" >"$root/install.txt" 2>&1 ||
    fail "make install $*: $(cat "$root/install.txt")"
}
uninstall() {
  $MAKE --no-print-directory uninstall DIST_BUILD=$build "$@" >"$root/uninstall.txt" 2>&1
}
# The files and links below a folder, sorted.
files_in() {
  (cd "$1" && find . ! -type d | sort)
}

a=$root/a/kdj b=$root/b stage=$root/stage prefix=/opt/kdj
# b's bin folder is there before: an uninstall keeps what it did not make.
mkdir -p "$b/bin"
install PREFIX="$a"
grep -q "^install: updated the MIME database in $a/share/mime$" "$root/install.txt" ||
  fail "the install does not say it updated the MIME database: $(cat "$root/install.txt")"
grep -q "^install: updated the desktop entries' cache in $a/share/applications$" \
  "$root/install.txt" || fail "the install does not say it updated the desktop entries"
install PREFIX="$b"
install PREFIX="$prefix" DESTDIR="$stage"

version=$(sed -n 's/^project(kdj VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for place in "$a" "$stage$prefix"; do
  for program in kdj kdj-replay kdj-font; do
    [ -x "$place/bin/$program" ] || fail "$place/bin/$program is not installed"
    out=$("$place/bin/$program" --version) || fail "$program --version failed"
    [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
    if readelf -S "$place/bin/$program" | grep -q '\.debug_'; then fail "$program is not stripped"; fi
    file=$place/share/man/man1/$program.1.gz
    [ -f "$file" ] || fail "$file is not installed"
    warnings=$(man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$program.1: $warnings"
  done
  for doc in README.md keys.md replay.md LICENSE NOTICE.md; do
    [ -f "$place/share/doc/kdj/$doc" ] || fail "$doc is not installed"
  done
  for size in 16 32 48 64 128 256; do
    icon=$place/share/icons/hicolor/${size}x$size/apps/kdj.png
    [ "$(file -b "$icon" | cut -d, -f1-2)" = "PNG image data, $size x $size" ] ||
      fail "$icon: $(file -b "$icon")"
  done
  [ -f "$place/share/icons/hicolor/scalable/apps/kdj.svg" ] || fail "no scalable icon"
  desktop-file-validate "$place/share/applications/kdj.desktop" ||
    fail "the desktop entry is not valid"
done
zcat "$stage$prefix/share/man/man1/kdj.1.gz" | grep -q "$prefix/share/doc/kdj/keys.md" ||
  fail "kdj.1 does not name the installed key guide"
# Below a DESTDIR (a package being made) the databases are the package manager's.
[ ! -e "$stage$prefix/share/mime/mime.cache" ] || fail "the staged install made a MIME database"

# The installed programs at work, away from the source and build folders.
bin=$a/bin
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
[ $status != 0 ] && grep -q "display" out/kdj.txt ||
  fail "kdj without a display: status $status, $(cat out/kdj.txt)"
# The MIME database of the prefix: a FONTX2 file is one by its bytes, whatever its name;
# beside another type that claims *.fnt, that type's name goes first and only the bytes
# make a .fnt file FONTX2.
other=$root/other/share/mime
mkdir -p "$other/packages"
cat >"$other/packages/other.xml" <<'END'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-other-fnt"><glob pattern="*.fnt"/></mime-type>
</mime-info>
END
update-mime-database "$other"
cp F.FNT font.bin
cp F.FNT font.fnt
echo "a text, named as a font" >notes.fnt
for case in "font.bin application/x-fontx2" "font.fnt application/x-fontx2" \
  "notes.fnt application/x-other-fnt"; do
  set -- $case
  type=$(env XDG_DATA_HOME="$root/none" XDG_DATA_DIRS="$a/share:$root/other/share" \
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "$2" ] || fail "$1 is '$type', not $2"
done
grep -q '^application/x-fontx2=kdj.desktop;' "$a/share/applications/mimeinfo.cache" ||
  fail "the desktop entries' cache does not open FONTX2 files with kdj"
cd - >/dev/null

# An uninstall of a place nothing was installed to refuses and removes nothing.
if uninstall PREFIX="$root/c"; then fail "make uninstall PREFIX=$root/c did not refuse"; fi
grep -q "uninstall: nothing was installed to $root/c from $build" "$root/uninstall.txt" ||
  fail "make uninstall PREFIX=$root/c says: $(cat "$root/uninstall.txt")"
before_b=$(files_in "$b")
before_stage=$(files_in "$stage")
uninstall PREFIX="$a" || fail "make uninstall PREFIX=$a: $(cat "$root/uninstall.txt")"
[ ! -e "$root/a" ] || fail "left after make uninstall PREFIX=$a: $(find "$root/a")"
[ "$(files_in "$b")" = "$before_b" ] || fail "make uninstall PREFIX=$a changed $b"
[ "$(files_in "$stage")" = "$before_stage" ] || fail "make uninstall PREFIX=$a changed $stage"
"$b/bin/kdj-font" --version >/dev/null || fail "kdj-font of $b does not run after A's uninstall"
# Once uninstalled, a place has no manifest left.
if uninstall PREFIX="$a"; then fail "a second make uninstall PREFIX=$a did not refuse"; fi

uninstall PREFIX="$b" || fail "make uninstall PREFIX=$b: $(cat "$root/uninstall.txt")"
left=$(find "$b" -mindepth 1)
[ "$left" = "$b/bin" ] || fail "left after make uninstall PREFIX=$b: $left"
uninstall PREFIX="$prefix" DESTDIR="$stage" || fail "make uninstall DESTDIR=$stage: $(cat "$root/uninstall.txt")"
[ ! -e "$stage" ] || fail "left after make uninstall DESTDIR=$stage: $(find "$stage")"
echo "test-install: make install and make uninstall of two prefixes and a DESTDIR: passed"
