#!/usr/bin/env bash
# Fails when a native folder includes a folder above it. Each folder may include what its entry
# lists: a folder (ending in "/") or a single header; shell/ assembles everything and may
# include all. A folder listed here on its own (framework/bridge) is held to its own entry, and
# to its parent's too. Includes name their path under src/, so a relative "../" one, which
# would slip past, fails too.
#   check_layers.sh [source root]
set -euo pipefail
root="${1:-$(dirname "$0")/..}/src"
declare -A allowed=(
  [platform]="platform/"
  [command]="command/ platform/"
  [backend]="backend/ command/ platform/"
  [workspace]="workspace/ command/ platform/"
  [framework]="framework/ command/ platform/"
  # The bridge takes from the rest of framework/ only the page's origin and the grant's check.
  [framework/bridge]="framework/bridge/ framework/navigation_rules.hpp framework/permissions.hpp command/ platform/"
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
    target="${target%%\"*}"
    ok=0
    for entry in ${allowed[$folder]}; do
      case "$entry" in
        */) [[ "$target" == "$entry"* ]] && ok=1 ;;
        *) [[ "$target" == "$entry" ]] && ok=1 ;;
      esac
    done
    if [ "$ok" = 0 ]; then
      echo "${file#"$root"/}:$line: src/$folder must not include src/$target ($include)"
      status=1
    fi
  done < <(grep -rnE --include='*.hpp' --include='*.cpp' '^#include "([a-z_]+|\.\.)/' "$root/$folder")
done
exit "$status"
