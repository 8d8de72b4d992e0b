#!/usr/bin/env bash
# Fails when a C++ file of src/, tests/ or bench/ is not as clang-format (the root
# .clang-format) writes it, naming each such file. scripts/format mends them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/house/cxx_files.sh"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/setup installs it)"
  exit 1
fi
# One clang-format run over many files; each difference it finds is reported as
# "FILE:LINE:COLUMN: error: ...".
if report=$(cd "$ROOT" && bf_cxx_files | xargs -0 clang-format --dry-run --Werror 2>&1); then
  exit 0
fi
mapfile -t off < <(grep -oE '^[^ :]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)
if ((${#off[@]} == 0)); then
  # clang-format itself failed (a bad .clang-format, a file it cannot read).
  printf '%s\n' "$report"
  exit 1
fi
printf '%s: not clang-formatted\n' "${off[@]#"$ROOT"/}"
echo "${#off[@]} file(s) off; run scripts/format (or scripts/format FILE...) to mend them"
exit 1
