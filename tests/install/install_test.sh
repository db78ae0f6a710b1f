#!/usr/bin/env bash
# install_test.sh CMAKE BUILD-DIR
# Installs the build into an empty prefix and checks what the
# installation holds, and that the installed program finds its help there.
set -euo pipefail
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" > /dev/null
for f in bin/petal lib/petal/petal-photos.so share/petal/PETAL.HLP share/petal/demo/windows/CONTROL.INI \
         share/petal/demo/PICTURES/SUNSET.BMP share/petal/demo/PICTURES/HARBOUR.JPG share/petal/demo/MUSIC/WALTZ.WAV \
         share/man/man1/petal.1 share/applications/petal.desktop \
         share/applications/screensavers/petal.desktop share/xscreensaver/config/petal.xml; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/petal" ] || fail "bin/petal cannot be run"
"$prefix/bin/petal" --help | grep -q '^usage: petal' || fail "the installed petal does not run"
[ ! -e "$prefix/bin/petal-sim" ] || fail "petal-sim is installed without being asked for"

groff -K utf8 -T utf8 -man -ww -z "$prefix/share/man/man1/petal.1" 2> "$work/groff.err"
[ ! -s "$work/groff.err" ] || fail "the manual page has faults: $(cat "$work/groff.err")"
grep -qx 'Exec=petal /c' "$prefix/share/applications/petal.desktop" || fail "the desktop entry does not open the dialog"
# The screen-saver entry runs the installed saver in the window the desktop's saver gives it.
saver_entry=$prefix/share/applications/screensavers/petal.desktop
grep -qxF "Exec=\"$prefix/bin/petal\" /s --root" "$saver_entry" || fail "the screen-saver entry does not run the saver: $(cat "$saver_entry")"
grep -qxF "TryExec=$prefix/bin/petal" "$saver_entry" || fail "the screen-saver entry does not name the installed petal"
grep -qx 'Categories=Screensaver;' "$saver_entry" || fail "the screen-saver entry is not a screen saver's"
for entry in "$prefix/share/applications/petal.desktop" "$saver_entry"; do
  desktop-file-validate "$entry" > "$work/validate" || fail "$entry: $(cat "$work/validate")"
done
# XScreenSaver's settings program finds petal by the name and runs it as the saver.
xml=$prefix/share/xscreensaver/config/petal.xml
xmllint --noout "$xml" 2> "$work/xml.err" || fail "petal.xml is not well formed: $(cat "$work/xml.err")"
[ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = petal ] || fail "petal.xml does not name petal"
[ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$xml")" = /s ] || fail "petal.xml does not run the saver"
xmllint --xpath 'string(/screensaver/_description)' "$xml" | grep -q 'petal /c' || fail "petal.xml does not say how to set it up"

# petal-sim runs the program as petal does: installed beside it, F1 in the
# configuration dialog opens the main dialog's help from the data directory.
"$cmake" --install "$build" --prefix "$prefix" --component sim > /dev/null
mkdir "$work/windows"
printf '100 key F1\n400 key ESCAPE\n600 key ESCAPE\n' > "$work/script"
help() {
  "$prefix/bin/petal-sim" --windir "$work/windows" --trace --script "$work/script" --until 2000 -- /c \
    > "$work/trace" 2>&1 || true
  grep -o 'EngineHelp .*' "$work/trace" || fail "no help asked for: $(cat "$work/trace")"
}
help | grep -q -- '-> 1$' || fail "the installed help is not found: $(cat "$work/trace")"
# It is the installed file that is read: without the main dialog's topic, no help.
printf '@topic 1 Other\nnot the main dialog\n' > "$prefix/share/petal/PETAL.HLP"
help | grep -q -- '-> 0$' || fail "help came from somewhere else: $(cat "$work/trace")"

# The installed program finds its photo decoders in the library directory:
# the demo's sideways photo is loaded.
mkdir "$work/photos"
printf '[Screen Saver.\xe3\x83\x9a\xe3\x82\xbf\xe3\x83\xaa\xe3\x83\x8a]\r\n\xe7\xb7\x8f\xe6\x95\xb0=1\r\n' \
  | iconv -f UTF-8 -t CP932 > "$work/photos/CONTROL.INI"
printf '\xe7\xb5\x84\xe3\x81\xbf\xe5\x90\x88\xe3\x82\x8f\xe3\x81\x9b1=D:\\PICTURES\\HARBOUR.JPG\r\n' \
  | iconv -f UTF-8 -t CP932 >> "$work/photos/CONTROL.INI"
"$prefix/bin/petal-sim" --windir "$work/photos" --drive "D=$prefix/share/petal/demo" --trace --until 500 -- /s \
  > "$work/trace" 2>&1 || true
grep -q 'EngineLoadPicture .*HARBOUR.JPG -> [1-9]' "$work/trace" || fail "the installed photo decoders are not found: $(cat "$work/trace")"
echo "installed and found its help and its photo decoders"
