#!/bin/sh
# Removes what tools/install.sh installed under PREFIX (below DESTDIR when set), as that
# place's manifest lists it, and then the folders the install made, where they are empty;
# nothing of another place. Without a manifest for the place it refuses.
#   [DESTDIR=ROOT] tools/uninstall.sh BUILD PREFIX
set -eu
build=${1:?build folder}
prefix=${2:?prefix}
. "$(dirname "$0")/install_places.sh"
root=$(place_root "$prefix")
manifest=$(place_manifest "$build" "$root")
if [ ! -f "$manifest" ]; then
  echo "uninstall: nothing was installed to $root from $build (no manifest for it); nothing removed" >&2
  places=$(cat "$build"/manifests/*.txt 2>/dev/null | sed -n 's/^# //p')
  [ -z "$places" ] || printf 'uninstall: installed from %s: %s\n' "$build" "$places" | tr '\n' ' ' >&2
  [ -z "$places" ] || echo "(give the same PREFIX and DESTDIR)" >&2
  exit 1
fi
while IFS= read -r file || [ -n "$file" ]; do
  case $file in '' | '#'* | */) continue ;; esac
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  fi
done <"$manifest"
made() {
  grep -qxF -- "$1/" "$manifest"
}

# The databases the install updated: where nothing is left that they describe and the
# install made their folder, they go with it; otherwise they are made again.
if [ -z "${DESTDIR:-}" ]; then
  mime=$root/share/mime applications=$root/share/applications
  if made "$mime" && [ -d "$mime/packages" ] && [ -z "$(ls -A "$mime/packages")" ]; then
    find "$mime" -mindepth 1 -maxdepth 1 ! -name packages -exec rm -rf -- {} +
    rmdir -- "$mime/packages" "$mime"
  fi
  if made "$applications" && [ "$(ls -A "$applications" 2>/dev/null)" = mimeinfo.cache ]; then
    rm -f -- "$applications/mimeinfo.cache"
    rmdir -- "$applications"
  fi
  update_databases "$root" | sed 's/^install:/uninstall:/'
fi

# The folders the install made, the deepest first, where they are empty now.
grep '/$' "$manifest" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- |
  while IFS= read -r folder; do
    rmdir -- "$folder" 2>/dev/null && echo "removed $folder" || true
  done
rm -f -- "$manifest"
rmdir -- "$build/manifests" 2>/dev/null || true
