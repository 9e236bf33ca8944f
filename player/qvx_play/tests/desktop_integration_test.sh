#!/usr/bin/env bash
# Installs the build into a private prefix and XDG data folder, then checks
# the desktop entry, the recordings' file type (by extension and by magic)
# and that the file manager's default for that type is the player.
#   desktop_integration_test.sh CMAKE BUILD_DIR QVXREC
set -euo pipefail
cmake=$1 build=$2 qvxrec=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_DATA_DIRS=$tmp/empty
# xdg-mime asks GLib's gio under a GNOME session; nothing else of the
# user's desktop is read.
export XDG_CURRENT_DESKTOP=GNOME HOME=$tmp
mkdir -p "$XDG_CONFIG_HOME" "$tmp/empty"

# Staged under the configured prefix, as a package build does.
DESTDIR=$tmp/stage "$cmake" --install "$build" >/dev/null
desktop=$(find "$tmp/stage" -path '*/share/applications/qvxplayer.desktop')
[[ -f "$desktop" ]] || fail "no desktop entry installed"
share=${desktop%/applications/qvxplayer.desktop}
[[ -f "$share/mime/packages/qvxplayer-recording.xml" ]] || fail "no file type installed"

desktop-file-validate "$desktop" || fail "desktop-file-validate refused the entry"
# The entry starts the installed launcher with the chosen files.
exec_line=$(grep '^Exec=' "$desktop")
[[ "$exec_line" =~ ^Exec=(/.*/qvxplayer)\ %F$ ]] || fail "$exec_line"
[[ -x "$tmp/stage${BASH_REMATCH[1]}" ]] || fail "no launcher at ${BASH_REMATCH[1]}"
[[ -d "$(dirname "$tmp/stage${BASH_REMATCH[1]}")/qvxpfw.bundle" ]] || fail "no framework beside the launcher"

# Into the private XDG data folder, as a user's own install would go.
mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications"
cp "$share/mime/packages/qvxplayer-recording.xml" "$XDG_DATA_HOME/mime/packages/"
cp "$desktop" "$XDG_DATA_HOME/applications/"
update-mime-database "$XDG_DATA_HOME/mime"
update-desktop-database "$XDG_DATA_HOME/applications"

printf 'channel 1 qvxchat\nat 0 1 version text=1.0\n' >"$tmp/script.txt"
"$qvxrec" "$tmp/script.txt" "$tmp/meeting.qvxrec" >/dev/null
cp "$tmp/meeting.qvxrec" "$tmp/no-extension"
printf 'not a recording' >"$tmp/renamed.qvxrec"

type=application/x-qvx-recording
for f in meeting.qvxrec no-extension renamed.qvxrec; do
  got=$(xdg-mime query filetype "$tmp/$f") || fail "xdg-mime query filetype $f failed"
  [[ "$got" == "$type"* ]] || fail "$f is $got, not $type"
done
got=$(xdg-mime query filetype "$tmp/script.txt")
[[ "$got" != "$type"* ]] || fail "a text file taken for a recording"
got=$(xdg-mime query default "$type")
[[ "$got" == qvxplayer.desktop ]] || fail "the default for $type is \"$got\""
echo "desktop integration: all checks passed"
