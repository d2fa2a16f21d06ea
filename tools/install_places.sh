# What tools/install.sh and tools/uninstall.sh share (sourced).

# The place an install writes to: DESTDIR and PREFIX as one absolute path.
place_root() {
  realpath -sm -- "${DESTDIR:-}$1"
}

# The manifest of a place: one for each place, named by a digest of its path (the first line
# names the place).
place_manifest() {
  printf '%s/manifests/%s.txt\n' "$1" "$(printf '%s' "$2" | sha256sum | cut -c1-16)"
}

# The MIME database and the desktop entries' cache under a prefix, brought up to date with
# what is installed there now, where the tools that make them are installed.
update_databases() {
  if [ -d "$1/share/mime/packages" ]; then
    if command -v update-mime-database >/dev/null; then
      update-mime-database "$1/share/mime"
      echo "install: updated the MIME database in $1/share/mime"
    else
      echo "install: update-mime-database (shared-mime-info) is not installed: the MIME type is known once it has run on $1/share/mime"
    fi
  fi
  if [ -d "$1/share/applications" ]; then
    if command -v update-desktop-database >/dev/null; then
      update-desktop-database "$1/share/applications"
      echo "install: updated the desktop entries' cache in $1/share/applications"
    else
      echo "install: update-desktop-database (desktop-file-utils) is not installed: file managers offer kdj for FONTX2 files once it has run on $1/share/applications"
    fi
  fi
}
