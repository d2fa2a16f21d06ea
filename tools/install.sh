#!/bin/sh
# Installs a build stripped under PREFIX (below DESTDIR when set) and keeps, for that place
# alone, a manifest in BUILD/manifests/: the files the install wrote and the folders it made
# (those ending in "/"), which tools/uninstall.sh removes. An install without DESTDIR then
# updates the MIME and desktop databases under PREFIX where their tools are installed.
#   [DESTDIR=ROOT] tools/install.sh BUILD PREFIX
set -eu
build=${1:?build folder}
prefix=${2:?prefix}
. "$(dirname "$0")/install_places.sh"
root=$(place_root "$prefix")
manifest=$(place_manifest "$build" "$root")

# The folders the install makes: those of a trial install that do not exist yet.
trial=$(mktemp -d "${TMPDIR:-/tmp}/kdj-trial.XXXXXX")
trap 'rm -rf "$trial"' EXIT
DESTDIR=$trial cmake --install "$build" --strip >/dev/null
made=$(cd "$trial" && find . -mindepth 1 -type d | sed 's/^\.//' | while IFS= read -r dir; do
  folder=$(realpath -sm -- "${DESTDIR:-}$dir")
  [ -e "$folder" ] || printf '%s/\n' "$folder"
done)
rm -rf "$trial"
# And DESTDIR, with its parents, where they do not exist yet.
if [ -n "${DESTDIR:-}" ]; then
  folder=$(realpath -sm -- "$DESTDIR")
  while [ ! -e "$folder" ]; do
    made=$(printf '%s\n%s/' "$made" "$folder")
    folder=$(dirname "$folder")
  done
fi

DESTDIR=${DESTDIR:-} cmake --install "$build" --strip
mkdir -p "$(dirname "$manifest")"
{
  printf '# %s\n' "$root"
  {
    # CMake's manifest names the files below DESTDIR or without it, as its version does.
    while IFS= read -r file || [ -n "$file" ]; do
      [ -n "$file" ] || continue
      case $file in "${DESTDIR:-}"/*) ;; *) file=${DESTDIR:-}$file ;; esac
      realpath -sm -- "$file"
    done <"$build/install_manifest.txt"
    [ -z "$made" ] || printf '%s\n' "$made" | grep .
    # A second install to the same place adds to what the first one made.
    [ ! -f "$manifest" ] || grep -v '^#' "$manifest"
  } | sort -u
} >"$manifest.new"
mv -f -- "$manifest.new" "$manifest"
echo "install: $manifest lists what was installed to $root"

if [ -z "${DESTDIR:-}" ]; then
  update_databases "$root"
fi
