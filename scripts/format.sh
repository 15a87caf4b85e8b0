#!/usr/bin/env bash
# Checks that the C++ sources follow the checked-in .clang-format (aligned
# tables stand between // clang-format off and on); --fix rewrites them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
command -v clang-format >/dev/null || trendal_setup --test
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! said=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  printf '%s\n' "$said" | head -40 >&2
  echo "format: the files above differ from .clang-format; bash scripts/format.sh --fix rewrites them" >&2
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
