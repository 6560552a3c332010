#!/usr/bin/env bash
# Fails, naming the files, when a C++ source tracked by git differs from what
# clang-format makes of it with the committed .clang-format. The tree is
# formatted with clang-format 14 (Debian 12's); another major version lays some
# constructs out differently, so there the check says so and passes.
# --fix formats the files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
major=$("$tool" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$major" != 14 ]; then
  echo "check-format: skipped: $tool is version $major, the tree is formatted with 14"
  exit 0
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format: skipped: not a git checkout (the check reads git's list of files)"
  exit 0
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
jobs=$(nproc 2>/dev/null || echo 2)
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 20 "$tool" -i
  exit 0
fi
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 20 sh -c \
  'for f; do "$0" "$f" | cmp -s - "$f" || echo "$f"; done' "$tool" | sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} file(s) differ from .clang-format (bash scripts/check-format.sh --fix formats them):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
