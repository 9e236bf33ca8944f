#!/usr/bin/env bash
# The sample recording is the same bytes whoever writes it where: its
# script and presentation copied to two folders of different path lengths
# and written there, each run with a temporary folder of its own (the two
# of different path lengths too), give files that compare equal.
#   reproducible_sample_test.sh QVXREC SCRIPT PRESENTATION OUT_DIR
set -uo pipefail
rec=$1 script=$2 presentation=$3 out=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out" && mkdir -p "$out" || fail "cannot make $out"
write() {  # folder temporary-folder
  local dir=$1 tmp=$2
  mkdir -p "$dir/docs" "$tmp/tmp" && mkdir -m 0700 "$tmp/run" || fail "cannot make $dir"
  cp "$script" "$dir/meeting.qvxscript" && cp "$presentation" "$dir/docs/" || fail "cannot copy the inputs"
  (cd "$dir" && env TMPDIR="$tmp/tmp" XDG_RUNTIME_DIR="$tmp/run" "$rec" --documents="$dir/docs" \
    "$dir/meeting.qvxscript" "$dir/meeting.qvxrec" >"$dir/stdout" 2>"$dir/stderr") ||
    fail "qvxrec in $dir: $(cat "$dir/stderr")"
}
write "$out/a" "$out/t"
write "$out/a-folder-whose-path-is-a-good-deal-longer/b" "$out/temporary-folders-of-a-much-longer-name/t"
cmp "$out/a/meeting.qvxrec" "$out/a-folder-whose-path-is-a-good-deal-longer/b/meeting.qvxrec" ||
  fail "the two recordings differ"
echo "the two recordings are the same $(stat -c %s "$out/a/meeting.qvxrec") bytes"
