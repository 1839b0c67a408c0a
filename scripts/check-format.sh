#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the repository's
# .clang-format; prints the files. `scripts/check-format.sh --fix` formats them in place.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed (./bcv deps)" >&2; exit 2; }
if [ "${1:-}" = "--fix" ]; then
    git ls-files -z '*.h' '*.cpp' | xargs -0 -P "$(nproc)" -n 40 clang-format -i
    exit 0
fi
out=$(git ls-files -z '*.h' '*.cpp' | xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run 2>&1 | grep -oE '^[^:]+\.(h|cpp):' | sort -u || true)
if [ -n "$out" ]; then
    echo "$out" | sed 's/:$//'
    echo "check-format: $(echo "$out" | wc -l) file(s) differ from .clang-format; scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
