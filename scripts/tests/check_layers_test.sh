#!/usr/bin/env bash
# scripts/check-layers passes on the tree, refuses includes planted from a
# lower layer into a higher one, and lets any layer include a leaf library.
set -uo pipefail
top=$1
check=$top/scripts/check-layers
fail() { echo "FAIL: $*" >&2; exit 1; }

"$check" "$top" || fail "the tree itself is refused"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
plant() {  # plant FILE INCLUDED: a fresh tree where FILE includes INCLUDED
  rm -rf "$tmp/tree" && mkdir -p "$tmp/tree"
  local f
  for f in "$2" player/channels/common/qvx_cc_interface.h player/tracing/trace_front.h; do
    mkdir -p "$tmp/tree/$(dirname "$f")" && : >"$tmp/tree/$f"
  done
  mkdir -p "$tmp/tree/$(dirname "$1")"
  printf '#include <vector>\n#include "%s"\n' "$2" >"$tmp/tree/$1"
}
refused=(
  "platform/base/a.cc outside/qvxpfw/b.h"
  "outside/qvxpfw/a.cc documentshare/x/b.h"
  "outside/qvxpfw/a.cc player/channels/common/qvx_cc_mgr.h"
  "documentshare/x/a.h audio/y/b.h"
  "player/channels/common/qvx_cc_interface.h player/channels/common/qvx_items.h"
)
allowed=(
  "outside/qvxpfw/a.cc platform/base/b.h"
  "outside/qvxpfw/a.cc player/channels/common/qvx_cc_interface.h"
  "documentshare/x/a.cc player/tracing/trace_front.h"
  "player/a.cc documentshare/x/b.h"
  "platform/base/tests/a_test.cc player/x/b.h"
)
for pair in "${refused[@]}"; do
  read -r file included <<<"$pair"
  plant "$file" "$included"
  out=$("$check" "$tmp/tree" 2>&1) && fail "$file including $included was let through"
  [[ "$out" == *"$file includes $included from a higher layer"* ]] || fail "no message for $file: $out"
done
for pair in "${allowed[@]}"; do
  read -r file included <<<"$pair"
  plant "$file" "$included"
  "$check" "$tmp/tree" || fail "$file including $included was refused"
done
echo "check-layers: all cases as expected"
