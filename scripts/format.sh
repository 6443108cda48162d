#!/usr/bin/env bash
# Formats every C++ file of the tree with the house .clang-format.
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   list the files that differ and fail (run by ./test)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null || find src tests bench tools -name '*.cpp' -o -name '*.h')
if [[ "${1:-}" == "--check" ]]; then
  if ! clang-format --style=file --dry-run -Werror "${files[@]}" 2>/tmp/format.$$; then
    grep -oE '^[^:]+\.(cpp|h)' /tmp/format.$$ | sort -u | sed 's/^/format: differs from .clang-format: /' >&2
    rm -f /tmp/format.$$
    echo "format: run scripts/format.sh to fix" >&2
    exit 1
  fi
  rm -f /tmp/format.$$
  exit 0
fi
clang-format --style=file -i "${files[@]}"
