#!/bin/sh
# Writes FILE.gz and FILE.br beside every file of the web page's folder that changed since
# they were made, so that a server sends them to browsers that take them.
#   tools/compress_web.sh DIR
set -e
find "$1" -type f ! -name '*.gz' ! -name '*.br' | while read -r f; do
  [ "$f.gz" -nt "$f" ] || gzip -9 -n -k -f "$f"
  [ "$f.br" -nt "$f" ] || brotli -q 11 -k -f "$f"
done
