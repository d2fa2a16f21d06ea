#!/bin/sh
# The Debian package: its name and fields, unpacked into a temporary root where every program
# runs (--version) and the manual pages read without warnings, and lintian without errors.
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

root=$(mktemp -d "${TMPDIR:-/tmp}/kdj-deb.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for program in kdj kdj-replay kdj-font; do
  out=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version says '$out'"
  page=$root/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "no manual page $program.1.gz"
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$program.1: $warnings"
done
grep -q '^MimeType=application/x-fontx2;' "$root/usr/share/applications/kdj.desktop" ||
  fail "the desktop entry opens no FONTX2 files"
grep -q '<glob pattern="\*.fnt"/>' "$root/usr/share/mime/packages/kdj.xml" ||
  fail "no MIME type for .fnt files"

# Every tag lintian reports is shown; errors fail.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
echo "test-deb: $deb: passed"
