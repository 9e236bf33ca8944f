#!/usr/bin/env bash
# Generates the one- and four-hour meetings with scripts/gen-meeting, writes
# them with qvxrec and plays each headless through the built player to its
# end (the files stay in the build tree for measuring).
#   generated_meetings_test.sh GEN_MEETING QVXREC QVXPLAYER OUT_DIR
set -uo pipefail
gen=$1 qvxrec=$2 player=$3 out=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$out" || fail "cannot make $out"
"$gen" 0 >/dev/null 2>&1 && fail "0 minutes was taken"
declare -A lines
for minutes in 60 240; do
  script=$out/meeting-${minutes}min.qvxscript rec=$out/meeting-${minutes}min.qvxrec
  "$gen" "$minutes" >"$script" || fail "gen-meeting $minutes"
  lines[$minutes]=$(grep -c ' chat_private ' "$script")
  last=$(awk '$1 == "at" && $2 + 0 > t { t = $2 + 0 } END { print t }' "$script")
  (( last > (minutes - 1) * 60000 && last < minutes * 60000 )) || fail "$minutes min: last record at $last ms"
  "$qvxrec" "$script" "$rec" || fail "qvxrec refused the $minutes-minute script"
  # A snapshot at the end: the play must reach it.
  shot=$(( last / 1000 ))
  "$player" --headless --snapshots="$shot" --output="$out/shots-$minutes" "$rec" </dev/null \
    || fail "the $minutes-minute play ended with status $?"
  [ -f "$out/shots-$minutes/snapshot-$(( shot * 1000 ))ms.png" ] || fail "no snapshot at the end of $minutes min"
done
# The same rates: four times the lines in four times the time.
(( lines[240] >= 4 * lines[60] - 1 && lines[240] <= 4 * lines[60] + 1 )) \
  || fail "chat lines: ${lines[60]} in an hour, ${lines[240]} in four"
echo "generated meetings: played"
