#!/usr/bin/env bash
# The sample recording is the same bytes whoever writes it where: its
# script, presentation and streamed movie copied to two folders of
# different path lengths and written there, each run with a temporary
# folder of its own (the two of different path lengths too), give files
# that compare equal, and equal to the build's own sample; the streamed
# movie, found beside the document, is in them.
#   reproducible_sample_test.sh QVXREC SCRIPT PRESENTATION MOVIE SAMPLE OUT_DIR
set -uo pipefail
rec=$1 script=$2 presentation=$3 movie=$4 sample=$5 out=$6
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out" && mkdir -p "$out" || fail "cannot make $out"
write() {  # folder temporary-folder [movie]
  local dir=$1 tmp=$2
  mkdir -p "$dir/docs" "$tmp/tmp" && mkdir -m 0700 "$tmp/run" || fail "cannot make $dir"
  cp "$script" "$dir/meeting.qvxscript" && cp "$presentation" ${3:+"$3"} "$dir/docs/" || fail "cannot copy the inputs"
  (cd "$dir" && env TMPDIR="$tmp/tmp" XDG_RUNTIME_DIR="$tmp/run" "$rec" --documents="$dir/docs" \
    "$dir/meeting.qvxscript" "$dir/meeting.qvxrec" >"$dir/stdout" 2>"$dir/stderr") ||
    fail "qvxrec in $dir: $(cat "$dir/stderr")"
}
write "$out/a" "$out/t" "$movie"
write "$out/a-folder-whose-path-is-a-good-deal-longer/b" "$out/temporary-folders-of-a-much-longer-name/t" "$movie"
cmp "$out/a/meeting.qvxrec" "$out/a-folder-whose-path-is-a-good-deal-longer/b/meeting.qvxrec" ||
  fail "the two recordings differ"
cmp "$out/a/meeting.qvxrec" "$sample" || fail "the recording differs from the build's sample"
# The movie is streamed from beside the document: without it there, the
# recording lacks what its stream's object sends.
write "$out/c" "$out/u"
a=$(stat -c %s "$out/a/meeting.qvxrec") c=$(stat -c %s "$out/c/meeting.qvxrec")
((c < a)) || fail "written without the streamed movie beside the document: $c bytes, with it $a"
echo "the two recordings are the same $a bytes; $((a - c)) fewer without the streamed movie"
