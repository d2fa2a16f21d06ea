#!/bin/sh
# Writes DIR/NOTICE.txt for the fonts baked into DIR: each baked file with the installed font
# it was drawn from (DIR/SOURCES.txt), that font's Debian package, and the package's
# copyright and licence text.
#   tools/font_notice.sh DIR
set -eu
dir=$1
out=$dir/NOTICE.txt
{
  echo "The fonts of this folder were drawn, when the page was built, from the build"
  echo "machine's installed fonts named below; their licences follow."
  echo
  packages=
  while read -r baked font; do
    package=$(dpkg-query -S "$font" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    echo "$baked: from $font${package:+ (Debian package $package)}"
    case " $packages " in *" $package "*) ;; *) packages="$packages $package" ;; esac
  done < "$dir/SOURCES.txt"
  for package in $packages; do
    echo
    echo "==== $package: /usr/share/doc/$package/copyright"
    echo
    if [ -r "/usr/share/doc/$package/copyright" ]; then
      cat "/usr/share/doc/$package/copyright"
    else
      echo "(no copyright file installed: see the font's own documentation)"
    fi
  done
} > "$out.tmp"
mv "$out.tmp" "$out"
