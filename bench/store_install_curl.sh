#!/usr/bin/env bash
# The baseline of store_install_bench: downloads every URL of LIST (one a line) with curl and
# extracts each archive with bsdtar -xf into OUT/<archive stem>, eight at a time, removing
# the archive afterwards. Usage: bench/store_install_curl.sh LIST OUT
set -euo pipefail
list="${1:?usage: store_install_curl.sh LIST OUT}"
out="${2:?usage: store_install_curl.sh LIST OUT}"
mkdir -p "$out"
xargs -P 8 -n 1 sh -c '
  n=$(basename "$1" .tar.gz)
  curl -sSf -o "$0/$n.tar.gz" "$1"
  mkdir -p "$0/$n"
  bsdtar -xf "$0/$n.tar.gz" -C "$0/$n"
  rm "$0/$n.tar.gz"' "$out" <"$list"
