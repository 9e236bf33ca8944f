#!/usr/bin/env bash
# Installs the build into a private prefix and checks what the desktop
# reads there: the desktop entry (valid, starting the launcher installed
# under that prefix), the player's icon in the hicolor theme, the
# recordings' file type (by extension and by magic) and the caches the
# install refreshed under the prefix, which make the player the file
# manager's default for that type. A staged install (DESTDIR) names the
# configured prefix and leaves the caches alone.
#   desktop_integration_test.sh CMAKE BUILD_DIR QVXREC
set -euo pipefail
cmake=$1 build=$2 qvxrec=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A space in the prefix: the entry must quote the launcher's path.
prefix="$tmp/the prefix"
export XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_DATA_DIRS="$prefix/share"
# xdg-mime asks GLib's gio under a GNOME session; nothing else of the
# user's desktop is read.
export XDG_CURRENT_DESKTOP=GNOME HOME=$tmp
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
desktop=$share/applications/qvxplayer.desktop
[[ -f "$desktop" ]] || fail "no desktop entry installed"
[[ -f "$share/mime/packages/qvxplayer-recording.xml" ]] || fail "no file type installed"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the entry"

value() { sed -n "s/^$1=//p" "$desktop"; }
[[ "$(value Name)" == "QVX2 Player" ]] || fail "Name is \"$(value Name)\""
[[ -n "$(value Comment)" ]] || fail "no Comment"
[[ "$(value Icon)" == qvxplayer ]] || fail "Icon is \"$(value Icon)\""
# The launcher where this install put it, under the prefix given to the
# install, quoted in Exec for the space.
tryexec=$(value TryExec)
[[ "$tryexec" == "$prefix"/*/qvxplayer/qvxplayer ]] || fail "TryExec=$tryexec is not under the prefix"
[[ -x "$tryexec" ]] || fail "no launcher at $tryexec"
[[ -d "$(dirname "$tryexec")/qvxpfw.bundle" ]] || fail "no framework beside the launcher"
[[ "$(value Exec)" == "\"$tryexec\" %F" ]] || fail "Exec=$(value Exec)"

# The icon at the sizes desktops use, each a PNG of its size, and the
# scalable one; the theme's cache made under the prefix.
icons=$share/icons/hicolor
for size in 16 22 24 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/qvxplayer.png
  [[ -f "$png" ]] || fail "no $size-pixel icon"
  # The PNG signature, then the header chunk's width and height.
  read -r sig1 sig2 <<<"$(od -An -tx4 -N8 --endian=big "$png")"
  [[ "$sig1$sig2" == 89504e470d0a1a0a ]] || fail "$png is not a PNG"
  read -r w h <<<"$(od -An -tu4 -j16 -N8 --endian=big "$png")"
  [[ "$w" == "$size" && "$h" == "$size" ]] || fail "$png is $w x $h"
done
grep -q '<svg ' "$icons/scalable/apps/qvxplayer.svg" || fail "no scalable icon"
[[ -f "$icons/icon-theme.cache" ]] || fail "the icon cache was not made under the prefix"

# The caches under the prefix: the file type and the entry that opens it.
[[ -f "$share/mime/mime.cache" ]] || fail "the MIME database was not made under the prefix"
grep -q '^application/x-qvx-recording=qvxplayer.desktop' "$share/applications/mimeinfo.cache" ||
  fail "the desktop database under the prefix does not name the player"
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
# GLib's own answer, as the file manager asks it (xdg-mime's default query
# splits the data folders at the prefix's space).
got=$(gio mime "$type" | sed -n 's/^Default application for .*: //p')
[[ "$got" == qvxplayer.desktop ]] || fail "the default for $type is \"$got\""
rm -rf "$prefix"

# Staged under the configured prefix, as a package build does: no cache.
DESTDIR=$tmp/stage "$cmake" --install "$build" >/dev/null
staged=$(find "$tmp/stage" -path '*/share/applications/qvxplayer.desktop')
[[ -f "$staged" ]] || fail "no staged desktop entry"
desktop-file-validate "$staged" || fail "desktop-file-validate refused the staged entry"
tryexec=$(sed -n 's/^TryExec=//p' "$staged")
[[ -x "$tmp/stage$tryexec" ]] || fail "no staged launcher at $tryexec"
[[ -z "$(find "$tmp/stage" -name mime.cache -o -name mimeinfo.cache -o -name icon-theme.cache)" ]] ||
  fail "a staged install made the desktop's caches"
echo "desktop integration: all checks passed"
