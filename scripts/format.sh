#!/usr/bin/env bash
# Formats the project's C++ sources in place after .clang-format.
#   bash scripts/format.sh           formats every file
#   bash scripts/format.sh --check   changes nothing; names the files that
#                                    differ and fails if there are any
# Another version of clang-format lays some lines out differently, so the
# check wants the one the layout was made with.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: bash scripts/format.sh [--check]" >&2; exit 2 ;;
esac

wanted=14
tool=$(command -v "clang-format-$wanted" || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "error: clang-format not found (Debian: apt-get install clang-format)" >&2
  exit 1
fi
version=$("$tool" --version | grep -o 'version [0-9]*' | grep -o '[0-9]*$')
if [ "$version" != "$wanted" ]; then
  echo "error: $tool is version $version; the layout is that of clang-format $wanted" >&2
  exit 1
fi

# Tracked files and new ones not yet added; outside a git work tree (an
# unpacked copy, a machine without git) every source outside the build trees.
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . \( -name 'build*' -o -name '.*' ! -name . \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\0' | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "error: no sources found under $(pwd)" >&2
  exit 1
fi
existing=()
for f in "${files[@]}"; do
  [ -f "$f" ] && existing+=("$f")
done

if [ "$check" -eq 0 ]; then
  printf '%s\0' "${existing[@]}" | xargs -0 -n 16 -P 8 "$tool" -i --style=file
  exit 0
fi

# One line per file that differs, in a stable order.
differ=$(printf '%s\0' "${existing[@]}" |
  xargs -0 -n 1 -P 8 sh -c '"$0" --style=file "$1" | cmp -s - "$1" || echo "$1"' "$tool" | sort)
if [ -n "$differ" ]; then
  echo "$differ" | sed 's/^/not formatted: /'
  echo "format check FAILED: $(echo "$differ" | wc -l) file(s) differ; bash scripts/format.sh formats them" >&2
  exit 1
fi
echo "format check passed: ${#existing[@]} files"
