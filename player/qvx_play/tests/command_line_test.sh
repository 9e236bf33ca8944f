#!/usr/bin/env bash
# The launcher's command line through the real binary: exit status and
# messages of --help, -h, --version, a missing file, a bad option, outputs
# that must not be written, a planted temporary folder, no argument in a
# terminal or none without a display, with a display that does not answer
# or headless, and Ctrl-C during a run.
#   command_line_test.sh QVXPLAYER
set -uo pipefail
player=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
export HOME=$tmp

# What an output must not replace: the recording itself (by name or by a
# second link), a device, a FIFO.
printf 'QVXR' >"$tmp/rec.qvxrec"
ln "$tmp/rec.qvxrec" "$tmp/same.wav"
mkfifo "$tmp/pipe.wav"
cp "$tmp/rec.qvxrec" "$tmp/rec.orig"

# args | status | stream | text a line of the stream starts with
cases=(
  "--audio=$tmp/rec.qvxrec $tmp/rec.qvxrec|2|err|qvxplayer: cannot write $tmp/rec.qvxrec: it is the recording being played"
  "--audio=$tmp/same.wav $tmp/rec.qvxrec|2|err|qvxplayer: cannot write $tmp/same.wav: it is the recording being played"
  "--audio=/dev/null $tmp/rec.qvxrec|2|err|qvxplayer: cannot write /dev/null: it exists and is not a regular file"
  "--audio=$tmp/pipe.wav $tmp/rec.qvxrec|2|err|qvxplayer: cannot write $tmp/pipe.wav: it exists and is not a regular file"
  "--snapshots=1 --output=$tmp/rec.qvxrec $tmp/rec.qvxrec|2|err|qvxplayer: cannot write into $tmp/rec.qvxrec: it is not a folder"
  "--snapshots=5 --until=2 $tmp/rec.qvxrec|2|err|qvxplayer: the snapshot at 5000 ms is after the end asked for (2000 ms)"
  "--help|0|out|Usage: qvxplayer [OPTION]... RECORDING..."
  "-h|0|out|Usage: qvxplayer [OPTION]... RECORDING..."
  "--version|0|out|qvxplayer 1."
  "$tmp/missing.qvxrec|1|err|qvxplayer: cannot play: cannot open $tmp/missing.qvxrec: No such file or directory"
  "--headless $tmp/pipe.wav|1|err|qvxplayer: cannot play: $tmp/pipe.wav is a pipe, not a meeting recording"
  "--headless /dev/zero|1|err|qvxplayer: cannot play: /dev/zero is a device, not a meeting recording"
  "--fast|2|err|qvxplayer: unknown option --fast"
  "--headless|2|err|Usage: qvxplayer [OPTION]... RECORDING..."
  "--version=2|2|err|qvxplayer: option --version takes no value"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args want stream text <<<"$c"
  # shellcheck disable=SC2086
  timeout 60 "$player" $args </dev/null >out 2>err
  got=$?
  [[ $got == "$want" ]] || fail "$args: status $got, wanted $want; stderr: $(cat err)"
  # A line of the stream starts with the text (the IPC layer may say first
  # that there is no session bus).
  awk -v t="$text" 'index($0, t) == 1 { found = 1 } END { exit !found }' "$stream" \
    || fail "$args: $stream is: $(cat "$stream")"
done

cmp -s "$tmp/rec.qvxrec" "$tmp/rec.orig" || fail "the recording was changed"

# A file whose name holds a line break and an escape sequence: the sentence
# stays on its line and no control character reaches the terminal.
odd=$tmp/$'two\nlines\e[2J.qvxrec'
printf 'Meeting notes\n' >"$odd"
timeout 60 "$player" --headless "$odd" </dev/null >out 2>err
got=$?
[[ $got == 1 ]] || fail "a name with a line break: status $got; stderr: $(cat err)"
grep -qxF "qvxplayer: cannot play: $tmp/two lines [2J.qvxrec is not a meeting recording" err \
  || fail "a name with a line break: stderr is: $(cat err)"
! grep -q $'\e' err || fail "an escape sequence reached stderr: $(cat -v err)"

# The help names every key of the window.
timeout 60 "$player" --help </dev/null >out 2>err || fail "--help: status $?"
for key in Space Left Right arrows Up Down Home End M F11 Escape Ctrl+O Ctrl+P Ctrl+S Ctrl+W Ctrl+Q; do
  grep -qE "(^|[ ,])${key/+/[+]}([ ,]|\$)" out || fail "--help names no $key: $(cat out)"
done

# A temporary folder planted by someone else (here a link) is refused.
mkdir -m 0700 "$tmp/run" "$tmp/elsewhere"
ln -s "$tmp/elsewhere" "$tmp/run/qvxplayer-$(id -u)"
XDG_RUNTIME_DIR=$tmp/run timeout 60 "$player" "$tmp/rec.qvxrec" </dev/null >out 2>err
got=$?
[[ $got == 1 ]] || fail "planted temporary folder: status $got; stderr: $(cat err)"
grep -q "^qvxplayer: cannot play: no private temporary folder: $tmp/run/qvxplayer-$(id -u) is not" err \
  || fail "planted temporary folder: stderr is: $(cat err)"
[[ -z "$(ls -A "$tmp/elsewhere")" ]] || fail "the planted folder was written to"
[[ -p "$tmp/pipe.wav" ]] || fail "the FIFO was replaced"

# Nothing to play and no display, from a terminal or from none (cron, a
# service), whatever options come with it: why and the usage on stderr,
# status 2 at once (the bound is only a guard against the wait).
nothing="qvxplayer: no display to show a window on (DISPLAY and WAYLAND_DISPLAY are unset) and no recording named"
timeout 60 script -qec "env -u DISPLAY -u WAYLAND_DISPLAY $player 2>err" /dev/null >/dev/null
got=$?
[[ $got == 2 ]] || fail "no argument in a terminal: status $got; stderr: $(cat err)"
grep -q "^$nothing" err || fail "no argument in a terminal: stderr is: $(cat err)"
grep -q '^Usage: qvxplayer ' err || fail "no argument in a terminal: stderr is: $(cat err)"
for args in "" "--snapshots=5" "--" "--output=$tmp/shots --"; do
  # shellcheck disable=SC2086
  timeout 20 setsid env -u DISPLAY -u WAYLAND_DISPLAY "$player" $args </dev/null >out 2>err
  got=$?
  [[ $got == 2 ]] || fail "no display, no terminal, '$args': status $got; stderr: $(cat err)"
  grep -q "^$nothing" err || fail "no display, no terminal, '$args': stderr is: $(cat err)"
done
# Asked to play headless it is the usage alone.
QVXPFW_HEADLESS=1 timeout 20 setsid env -u DISPLAY -u WAYLAND_DISPLAY "$player" </dev/null >out 2>err
got=$?
[[ $got == 2 ]] || fail "QVXPFW_HEADLESS, nothing to play: status $got; stderr: $(cat err)"
head -1 err | grep -q '^Usage: qvxplayer ' || fail "QVXPFW_HEADLESS, nothing to play: stderr is: $(cat err)"

# A display that is named but does not answer shows no window either: the
# same, at once, whatever options come with it.
unanswered="qvxplayer: cannot open the display :qvx-none (DISPLAY) to show a window on, and no recording named"
for args in "" "--snapshots=5"; do
  # shellcheck disable=SC2086
  timeout 20 setsid env -u WAYLAND_DISPLAY DISPLAY=:qvx-none "$player" $args </dev/null >out 2>err
  got=$?
  [[ $got == 2 ]] || fail "display that does not answer, '$args': status $got; stderr: $(cat err)"
  grep -q "^$unanswered" err || fail "display that does not answer, '$args': stderr is: $(cat err)"
done

# With a display that answers and nothing to play it waits in its window
# for a recording to be opened; Ctrl-C ends it with the status of an
# interrupted command.
if command -v xvfb-run >/dev/null; then
  # A sanitized build unwinds fully through the toolkit's libraries (built
  # without frame pointers), so their suppressions match what they keep.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
  xvfb-run -a -s "-screen 0 640x480x24" bash -c '"$1" </dev/null >out 2>err & echo $! >pid; wait $!; echo $? >status' \
    _ "$player" &
  wrapper=$!
  for _ in $(seq 400); do [[ -s pid ]] && break; sleep 0.05; done
  pid=$(cat pid)
  for _ in $(seq 400); do
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [[ -n "$caught" ]] && (( 0x$caught & 0x2 )) && break
    sleep 0.05
  done
  kill -INT "$pid"
  wait "$wrapper"
  got=$(cat status)
  [[ $got == 130 ]] || fail "Ctrl-C: status $got; stderr: $(cat err)"
fi
echo "command line: all cases passed"
