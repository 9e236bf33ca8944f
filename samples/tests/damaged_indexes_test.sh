#!/usr/bin/env bash
# The sample with a damaged share session table, a share index naming a
# data file the recording does not hold and damaged camera index items,
# played headless: each fails its own channel, named on stderr with what
# is wrong, with status 1, while the other channels play on. A damaged note
# record is named once and its channel plays on, with status 0.
#   damaged_indexes_test.sh QVXPATCH QVXPLAYER SAMPLE OUT_DIR
set -uo pipefail
patch=$1 player=$2 sample=$3 out=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out" && mkdir -p "$out" || fail "cannot make $out"
# name channel kind offset hex until expected-message
cases=(
  "share-length-zero 9 1008 10 00000000 330 channel 9 failed: an entry of its index record (1001) lies in no session"
  "share-length-past 9 1008 10 ffffffff 330 channel 9 failed: its session table (record 1008) does not read"
  "share-start-late 9 1008 14 ffffff00 330 channel 9 failed: its session table (record 1008) holds a session that is no span"
  "share-end-early 9 1008 18 c8970400 330 channel 9 failed: an entry of its index record (1001) lies in no session"
  "share-file-missing 9 1001 10 ffffffff 330 channel 9 failed: the recording does not hold the data its index record (1001) names"
  "camera-user-block 21 1001 38 ffffff00 100 channel 21 failed: an item of its index record (1001) does not fit"
  "camera-user-name 21 1001 50 00000400 100 channel 21 failed: a user item of its index record (1001)"
  "camera-user-source 21 1001 42 00005602 100 channel 21 failed: a user item of its index record (1001)"
  "camera-entry-time 21 1001 179 ffffff00 100 channel 21 failed: the entries of its index record (1001) are out of"
  "camera-user-event 21 1001 36 00000000 100 channel 21 failed: an item of its index record (1001) does not fit"
  "camera-user-version 21 1001 37 00 100 channel 21 failed: its index record (1001) names no version it plays"
  "camera-user-unnamed 21 1001 52 00000000 100 channel 21 failed: a user item of its index record (1001)"
  "camera-last-version-rtp 21 1001 -5 10 100 channel 21 failed: the items of its index record (1001) name different versions"
  "camera-last-version-svc 21 1001 -5 30 100 channel 21 failed: the items of its index record (1001) name different versions"
)
# Damaged notes, which play on: named on stderr, nothing failed, status 0.
# name channel kind offset hex until expected-message
playing_on=(
  "note-deflate 4 1009 50 ff 60 channel 4: a note record (1009) stamped 25000 ms does not inflate: not shown"
  "note-plain-length 4 1009 33 10 60 channel 4: a note record (1009) stamped 25000 ms does not inflate: not shown"
)
# Patches one case's copy and plays it to its time: its status goes to
# $out/$name.status and its stderr to $out/$name.err.
play_case() {
  read -r name channel kind offset hex until message <<<"$1"
  rec=$out/$name.qvxrec
  "$patch" "$sample" "$rec" "$channel" "$kind" "$offset" "$hex" || { echo patch >"$out/$name.status"; return; }
  status=0
  "$player" --headless --until="$until" --output="$out/$name" --audio="$out/$name.wav" "$rec" \
    </dev/null 2>"$out/$name.err" || status=$?
  echo "$status" >"$out/$name.status"
}
# The plays run three at a time (sixteen one after another take many
# minutes on a loaded machine); each is checked once all have ended.
at_once=3
for c in "${cases[@]}" "${playing_on[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n; done
  play_case "$c" &
done
wait
# Sets $name and $status to the case's; fails unless its message is on
# its stderr.
check_case() {
  read -r name channel kind offset hex until message <<<"$1"
  status=$(cat "$out/$name.status" 2>/dev/null)
  [ "$status" != patch ] || fail "$name: qvxpatch"
  [ -n "$status" ] || fail "$name: did not play"
  grep -qF "$message" "$out/$name.err" || { cat "$out/$name.err" >&2; fail "$name: no message \"$message\""; }
}
for c in "${cases[@]}"; do
  check_case "$c"
  [ "$status" -eq 1 ] || fail "$name: status $status"
  # The other channels played: the sound is there.
  [ -s "$out/$name.wav" ] || fail "$name: no sound written"
  # One channel named failed, no other.
  others=$(grep -c "failed:" "$out/$name.err")
  [ "$others" -eq 1 ] || { cat "$out/$name.err" >&2; fail "$name: $others channels failed"; }
done
# A damaged note plays on: named on stderr, nothing failed, status 0.
for c in "${playing_on[@]}"; do
  check_case "$c"
  [ "$status" -eq 0 ] || { cat "$out/$name.err" >&2; fail "$name: status $status"; }
  [ "$(grep -cF "$message" "$out/$name.err")" -eq 1 ] || fail "$name: told more than once"
  ! grep -q "failed:" "$out/$name.err" || { cat "$out/$name.err" >&2; fail "$name: a channel failed"; }
done
echo "damaged indexes: each failed its channel alone; a damaged note was named"
