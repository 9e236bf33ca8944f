#!/usr/bin/env bash
# The generated meetings with a presenter's document session on the sample
# presentation (scripts/gen-meeting --doc): a ten-minute one, two rounds of
# the session, is written by qvxrec and played headless through the built
# player to its end with status 0; the four-hour one is written too.
#   generated_document_meeting_test.sh GEN_MEETING QVXREC QVXPLAYER PRESENTATION OUT_DIR
set -uo pipefail
gen=$1 qvxrec=$2 player=$3 deck=$4 out=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$out" || fail "cannot make $out"
"$gen" "--doc=$out/a b.hmf" 10 >/dev/null 2>&1 && fail "a path with a space was taken"
# Into a file: grep -q on a pipe may end the writer early, and pipefail
# then takes its broken pipe for a failure.
"$gen" 10 >"$out/plain-meeting.qvxscript" || fail "gen-meeting 10"
grep -q '^channel 6 qvxpoll$' "$out/plain-meeting.qvxscript" || fail "without --doc the poll is not on channel 6"
for minutes in 10 240; do
  script=$out/doc-meeting-${minutes}min.qvxscript rec=$out/doc-meeting-${minutes}min.qvxrec
  "$gen" "--doc=$deck" "$minutes" >"$script" || fail "gen-meeting --doc $minutes"
  grep -q '^channel 6 qvxpd$' "$script" && grep -q '^channel 7 qvxpoll$' "$script" || fail "$minutes min: channels"
  for word in doc_share doc_page doc_build doc_pen doc_highlight doc_rect doc_text doc_pointer doc_zoom; do
    grep -q "^at [0-9]* 6 $word " "$script" || fail "$minutes min: no $word"
  done
  last_sync=$(awk '$3 == 6 && $4 == "sync" { t = $2 } END { print t + 0 }' "$script")
  (( last_sync == minutes * 60000 - 1000 )) || fail "$minutes min: last sync at $last_sync"
  "$qvxrec" "$script" "$rec" || fail "qvxrec refused the $minutes-minute document meeting"
done
# Played to its last second: every channel, the document's too, without a
# failure (a failed channel ends the play with status 1).
"$player" --headless --snapshots=599 --output="$out/doc-shots-10" "$out/doc-meeting-10min.qvxrec" </dev/null \
  || fail "the ten-minute document meeting ended with status $?"
[ -f "$out/doc-shots-10/snapshot-599000ms.png" ] || fail "no snapshot at the end of the ten minutes"
echo "generated document meetings: played"
