#!/usr/bin/env bash
# The real-window tests on a virtual display with a window manager, the
# player started with nothing to play (its window must come up), and the
# player playing the sample closed by its keys and the window manager.
#   real_window_test.sh WINDOW_TESTS PLAYER RECORDING
set -uo pipefail
tests=$1
player=$2
recording=$3
command -v xvfb-run >/dev/null || { echo "no xvfb-run"; exit 77; }
command -v xdpyinfo >/dev/null || { echo "no xdpyinfo"; exit 77; }
command -v openbox >/dev/null || { echo "no window manager (openbox)"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool"; exit 77; }
exec "$(dirname "$0")/../../scripts/virtual-display" -s "-screen 0 1920x1080x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  trap "kill $wm 2>/dev/null" EXIT
  # The File -> Open run goes through the framework, which loads and
  # unloads the bundles itself: in a process of its own. Each run shuffled
  # (its seed printed), as the whole binaries are.
  shuffle="--gtest_shuffle --gtest_random_seed=0"
  "$0" $shuffle --gtest_filter=-SampleWindowOpen.*:SampleWindowSound.*:SampleWindowFailure.*:SampleWindowPageEnded.* || exit 1
  "$0" $shuffle --gtest_filter=SampleWindowOpen.* || exit 1
  "$0" $shuffle --gtest_filter=SampleWindowFailure.* || exit 1
  "$0" $shuffle --gtest_filter=SampleWindowPageEnded.* || exit 1
  # Real-time sound through a server of its own, beside the window.
  "$0" $shuffle --gtest_filter=SampleWindowSound.* || exit 1
  # Started with nothing to play (as from the application menu), a window
  # to open a recording from comes up.
  # Every wait below is on a condition, bounded by a minute: only a hang
  # takes that long, a loaded machine does not.
  until_after() { [ $(( ($(date +%s%N) - $1) / 1000000000 )) -ge 60 ]; }
  err=$(mktemp) || exit 1  # a name of its own: other runs share TMPDIR
  out=$(mktemp) || exit 1
  trap "kill $wm 2>/dev/null; rm -f \"$err\" \"$out\"" EXIT
  start=$(date +%s%N)
  NO_AT_BRIDGE=1 "$1" </dev/null >/dev/null 2>"$err" &
  pid=$!
  found=""
  waited=$(date +%s%N)
  until until_after "$waited"; do
    found=$(xdotool search --name "^QVX2 Player\$" 2>/dev/null | head -1)
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || break
    xdotool sleep 0.05
  done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  if [ -z "$found" ]; then
    echo "no window came up for the player started without a recording"
    cat "$err"
    exit 1
  fi
  echo "start window up after $(( ($(date +%s%N) - start) / 1000000 )) ms"
  # A recording that is not there, as a double-click names it: a dialog
  # says why (its text is read by SampleWindowFailure), the player runs
  # while it is up and ends with status 1 once it is closed.
  missing="$(dirname "$err")/nothere-$$.qvxrec"
  NO_AT_BRIDGE=1 "$1" "$missing" </dev/null >/dev/null 2>"$err" &
  pid=$!
  found=""
  waited=$(date +%s%N)
  until until_after "$waited"; do
    found=$(xdotool search --name "^Cannot play nothere-$$.qvxrec\$" 2>/dev/null | head -1)
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || break
    xdotool sleep 0.05
  done
  if [ -z "$found" ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "no dialog says why the missing recording does not play"
    cat "$err"
    kill -TERM "$pid" 2>/dev/null
    exit 1
  fi
  # A dialog to the window manager, as the player'"'"'s other alerts.
  type=$(xprop -id "$found" _NET_WM_WINDOW_TYPE 2>/dev/null)
  case $type in
    *"= _NET_WM_WINDOW_TYPE_DIALOG"*) ;;
    *) echo "the dialog of the missing recording is typed: $type"; kill -TERM "$pid" 2>/dev/null; exit 1 ;;
  esac
  xdotool windowactivate --sync "$found" 2>/dev/null
  xdotool key Return
  waited=$(date +%s%N)
  until until_after "$waited"; do
    kill -0 "$pid" 2>/dev/null || break
    xdotool sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  if [ "$status" -ne 1 ] || ! grep -q "^qvxplayer: cannot play: cannot open $missing: No such file or directory" "$err"; then
    echo "the missing recording ended with status $status after its dialog"
    cat "$err"
    exit 1
  fi
  echo "the missing recording said why in a dialog and ended with status 1 once it was closed"
  # Playing the sample, Ctrl+Q, Ctrl+W and the window manager'"'"'s close (as
  # its close button asks) end the player at once: its threads are told to
  # stop, not waited out. The goal is 0.3 s; the bound only a wait-out
  # breaks, not a loaded machine. Leaks are looked for by the other runs
  # (the check at exit alone takes most of a second). The play time goes
  # to a terminal only: a file given as stdout stays empty.
  for how in ctrl+q ctrl+w alt+F4; do
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" NO_AT_BRIDGE=1 "$1" "$2" </dev/null >"$out" 2>"$err" &
    pid=$!
    found=""
    waited=$(date +%s%N)
    until until_after "$waited"; do
      found=$(xdotool search --name "meeting" 2>/dev/null | head -1)
      [ -n "$found" ] && break
      kill -0 "$pid" 2>/dev/null || break
      xdotool sleep 0.05
    done
    if [ -z "$found" ]; then
      echo "no window came up for the sample"
      cat "$err"
      kill -TERM "$pid" 2>/dev/null
      exit 1
    fi
    xdotool sleep 2  # playing
    # The sound server lists each connection of the player under the name
    # of the player, whichever library opened it (without a server to ask,
    # nothing to see).
    if [ "$how" = ctrl+q ] && pactl info >/dev/null 2>&1; then
      names=$(pactl list clients | awk -v pid="$pid" '"'"'
        function flush() { if (mine) print name; name = ""; mine = 0 }
        /^Client #/ { flush() }
        /application\.name = / { v = $0; sub(/.*application\.name = /, "", v); name = v }
        /application\.process\.id = / { v = $0; sub(/.*= /, "", v); gsub(/"/, "", v); mine = (v == pid) }
        END { flush() }'"'"')
      if [ -z "$names" ] || [ -n "$(printf "%s\n" "$names" | grep -vx "\"QVX2 Player\"")" ]; then
        echo "the sound server lists the playing player as: ${names:-nothing}"
        kill -TERM "$pid" 2>/dev/null
        exit 1
      fi
      echo "the sound server lists the player as $(printf "%s" "$names" | sort -u)"
    fi
    # Ctrl+Q once jumps have reached the media page: the processes of the
    # web engine end with the player, none of them left running or unreaped.
    engine=""
    if [ "$how" = ctrl+q ]; then
      xdotool windowactivate --sync "$found" 2>/dev/null
      xdotool key End
      for _ in 1 2 3 4 5 6 7; do xdotool sleep 0.2 key Left; done
      waited=$(date +%s%N)
      until until_after "$waited"; do
        ps -o comm= --ppid "$pid" | grep -q "^WebKitWebProces" && break
        xdotool sleep 0.05
      done
      engine=$(ps -o pid=,comm= --ppid "$pid" | awk "\$2 ~ /^WebKit/ { print \$1 }")
      if [ -z "$engine" ]; then
        echo "no web process came up on the media page"
        kill -TERM "$pid" 2>/dev/null
        exit 1
      fi
    fi
    xdotool windowactivate --sync "$found" 2>/dev/null
    start=$(date +%s%N)
    xdotool key "$how"
    while kill -0 "$pid" 2>/dev/null; do
      [ $(( ($(date +%s%N) - start) / 1000000 )) -gt 10000 ] && break
      xdotool sleep 0.01
    done
    took=$(( ($(date +%s%N) - start) / 1000000 ))
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    echo "$how ended the player after $took ms"
    for k in $engine; do
      if [ -e "/proc/$k" ]; then
        echo "$(cat "/proc/$k/comm" 2>/dev/null) ($k) of the player outlived it"
        exit 1
      fi
    done
    [ -n "$engine" ] && echo "the processes of its web engine ended with it"
    if [ "$took" -gt 1200 ]; then
      echo "$how took $took ms to end the player"
      cat "$err"
      exit 1
    fi
    if [ -s "$out" ]; then
      echo "a play in a window wrote to stdout, a file:"
      od -c "$out" | head -5
      exit 1
    fi
  done
' "$tests" "$player" "$recording"
