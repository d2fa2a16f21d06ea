#!/bin/sh
# Removes what the last install from a build wrote, as its manifest lists it (below DESTDIR
# when set, as for the install), and the documents' folder when that is left empty.
#   [DESTDIR=ROOT] tools/uninstall.sh BUILD-DIR/install_manifest.txt
set -eu
manifest=${1:?manifest}
if [ ! -f "$manifest" ]; then
  echo "uninstall: no $manifest: nothing was installed from that build" >&2
  exit 1
fi
folders=
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  case $file in "${DESTDIR:-}"/*) ;; *) file=${DESTDIR:-}$file ;; esac
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  fi
  case $file in */doc/kdj/*) folders=$(dirname "$file") ;; esac
done < "$manifest"
[ -z "$folders" ] || rmdir -- "$folders" 2>/dev/null || true
rm -f -- "$manifest"
