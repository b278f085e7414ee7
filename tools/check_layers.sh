#!/usr/bin/env bash
# Fails when a native folder includes a folder above it. Each folder may include itself and the
# folders listed after it; shell/ assembles everything and may include all. Includes name their
# path under src/, so a relative "../" one, which would slip past, fails too.
#   check_layers.sh [source root]
set -euo pipefail
root="${1:-$(dirname "$0")/..}/src"
declare -A allowed=(
  [platform]="platform"
  [command]="command platform"
  [backend]="backend command platform"
  [workspace]="workspace command platform"
  [framework]="framework command platform"
)
status=0
for dir in "$root"/*/; do
  folder="$(basename "$dir")"
  if [ "$folder" != shell ] && [ -z "${allowed[$folder]:-}" ]; then
    echo "src/$folder has no place among the layers in $0"
    status=1
  fi
done
for folder in "${!allowed[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS=: read -r file line include; do
    target="${include#*\"}"
    target="${target%%/*}"
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *)
        echo "${file#"$root"/}:$line: src/$folder must not include src/$target ($include)"
        status=1
        ;;
    esac
  done < <(grep -rnE --include='*.hpp' --include='*.cpp' '^#include "([a-z_]+|\.\.)/' "$root/$folder")
done
exit "$status"
