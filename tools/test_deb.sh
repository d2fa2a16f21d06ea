#!/bin/sh
# The Debian package: its name and fields (the description is the README's first paragraph;
# no Homepage, none being known), unpacked into a temporary root where every program runs
# (--version), is hardened and the manual pages read without warnings, with its icon, desktop
# entry and MIME type; lintian without errors or warnings (its notes are shown).
#   tools/test_deb.sh kdj_VERSION_ARCH.deb
set -eu
deb=${1:?package}
fail() {
  echo "test-deb: $*" >&2
  exit 1
}
[ -f "$deb" ] || fail "no package $deb"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "kdj_${version}_${arch}.deb" ] || fail "$deb is not kdj_${version}_${arch}.deb"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libfreetype libfontconfig libpng; do
  case $depends in *$library*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a Homepage: $(dpkg-deb -f "$deb" Homepage)"
case $(dpkg-deb -f "$deb" Maintainer) in
  *example.*) fail "the maintainer is an example: $(dpkg-deb -f "$deb" Maintainer)" ;;
esac
# The words of the README's first paragraph without its Markdown code marks, and those of the
# long description.
words() {
  tr -s ' \n' '\n\n' | grep .
}
readme=$(dirname "$0")/../README.md
expected=$(awk 'NR > 1 && /^$/ { if (seen) exit; next } NR > 1 { seen = 1; print }' "$readme" |
  tr -d '`' | words)
described=$(dpkg-deb -f "$deb" Description | tail -n +2 | words)
[ "$described" = "$expected" ] ||
  fail "the description is not the README's first paragraph: $(dpkg-deb -f "$deb" Description)"

root=$(mktemp -d "${TMPDIR:-/tmp}/kdj-deb.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for program in kdj kdj-replay kdj-font; do
  out=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
  # Hardened: relocations read-only and bound at start-up, string and memory functions checked.
  readelf -lW "$root/usr/bin/$program" | grep -q GNU_RELRO || fail "$program: no RELRO"
  readelf -dW "$root/usr/bin/$program" | grep -q 'FLAGS.*BIND_NOW' || fail "$program: no BIND_NOW"
  readelf --dyn-syms -W "$root/usr/bin/$program" | grep -q '__[a-z]*_chk' ||
    fail "$program: not built with _FORTIFY_SOURCE"
  page=$root/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "no manual page $program.1.gz"
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$program.1: $warnings"
done
desktop=$root/usr/share/applications/kdj.desktop
grep -q '^MimeType=application/x-fontx2;' "$desktop" || fail "the desktop entry opens no FONTX2 files"
grep -q '^Icon=kdj$' "$desktop" || fail "the desktop entry has no icon"
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
# The MIME type: FONTX2 at the start of the file, the name *.fnt weighing little, the icon.
mime=$root/usr/share/mime/packages/kdj.xml
xpath() {
  xmllint --xpath "$1" "$mime" 2>/dev/null
}
[ "$(xpath 'string(//*[local-name()="match"][@offset="0"]/@value)')" = FONTX2 ] ||
  fail "the MIME type has no magic FONTX2 at offset 0"
weight=$(xpath 'string(//*[local-name()="glob"][@pattern="*.fnt"]/@weight)')
[ -n "$weight" ] && [ "$weight" -lt 50 ] || fail "the *.fnt glob weighs '$weight' (default 50)"
[ "$(xpath 'string(//*[local-name()="generic-icon"]/@name)')" = kdj ] ||
  fail "the MIME type has not kdj's icon"
for size in 16 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/kdj.png
  [ "$(file -b "$icon" | cut -d, -f1-2)" = "PNG image data, $size x $size" ] ||
    fail "$icon: $(file -b "$icon" 2>&1)"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/kdj.svg" ] || fail "no scalable icon"

# Every tag lintian reports is shown, notes (info) too; warnings and errors fail.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" ||
  fail "lintian reports warnings or errors"
echo "test-deb: $deb: passed"
