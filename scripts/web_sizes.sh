#!/usr/bin/env bash
# Prints the web build's download: each file of build-web/ (or DIR) as built and gzip-compressed
# (as a server sends it with Content-Encoding: gzip), and the total, in bytes and MB.
#   scripts/web_sizes.sh [DIR]
set -euo pipefail
dir=${1:-$(dirname "$0")/../build-web}
total=0
total_gz=0
printf '%-14s %12s %12s\n' file bytes gzip
for f in abismo.wasm abismo.data abismo.js abismo.html; do
  if [[ ! -f "$dir/$f" ]]; then
    echo "web-sizes: no $dir/$f (scripts/web_build.sh builds it)" >&2
    exit 1
  fi
  raw=$(stat -c %s "$dir/$f")
  gz=$(gzip -9 -c "$dir/$f" | wc -c)
  printf '%-14s %12d %12d\n' "$f" "$raw" "$gz"
  total=$((total + raw))
  total_gz=$((total_gz + gz))
done
printf '%-14s %12d %12d   (%.1f MB, %.1f MB compressed)\n' total "$total" "$total_gz" \
  "$(awk "BEGIN{print $total / 1e6}")" "$(awk "BEGIN{print $total_gz / 1e6}")"
