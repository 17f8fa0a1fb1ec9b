#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the desktop program with a small demonstration set-up and saves pictures of its
# windows: the splash, the main window with its folder list, both pages of the configuration
# dialog, the password prompt, the new-folder dialog, the progress dialog, the replace prompt, the
# About box and the recovery key shown for a strong folder. Without a display the program runs on
# a virtual one (Xvfb).
#
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT_DIR]
#
# BUILD_DIR defaults to ./build, OUTPUT_DIR to ./screenshots. The English pictures go into
# OUTPUT_DIR, those of another language into OUTPUT_DIR/<code> (de, es, nl). The languages are
# those of SCREENSHOT_LANGUAGES (default "en de"); with SCREENSHOT_SCALE=2 the program runs at a
# scale factor of 2 and the pictures go into OUTPUT_DIR/<code>-x2 instead.
#
# The demonstration lives in a temporary directory: its own drive C:, configuration directory
# and master password ("demo-master"), a decrypted folder "Documents", an encrypted folder
# "Photos" and a folder "Music" encrypted on drives C: and D: whose drive D: is gone, so that the
# list shows all three states (made with brackenshade-cli when it has been built). The user's own
# configuration is not touched.
#
# The program takes the pictures itself: with BRACKENSHADE_SCREENSHOT_DIR set it saves
# splash.png after its first paint and the other pictures when the splash has ended, then quits.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=${2:-$PWD/screenshots}
program=$build/bin/brackenshade
cli=$build/bin/brackenshade-cli

if [[ ! -x $program ]]; then
    echo "screenshot.sh: $program does not exist; build the program first" >&2
    exit 1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
languages=${SCREENSHOT_LANGUAGES:-en de}
scale=${SCREENSHOT_SCALE:-1}
pictures=(splash main-window setup-folders setup-settings password new-folder progress replace
          about recovery-key)

demo=$(mktemp -d "${TMPDIR:-/tmp}/brackenshade-demo.XXXXXX")
trap 'chmod -R u+w "$demo" 2>/dev/null; rm -rf "$demo"' EXIT
mkdir -p "$demo/config" "$demo/runtime" "$demo/c/Documents/Letters" "$demo/c/Photos" \
    "$demo/c/Music" "$demo/d/Music"
chmod 700 "$demo/config" "$demo/runtime"
printf 'Dear reader,\nthis letter is protected.\n' > "$demo/c/Documents/Letters/letter.txt"
printf 'Shopping: bread, cheese, apples\n' > "$demo/c/Documents/notes.txt"
head -c 200000 /dev/urandom > "$demo/c/Photos/holiday.jpg"
printf 'La la la\n' > "$demo/c/Music/song.txt"
printf 'Do re mi\n' > "$demo/d/Music/scale.txt"
printf '[Drives]\nC=%s,fixed\nD=%s,fixed\n' "$demo/c" "$demo/d" > "$demo/config/drives.ini"

if [[ -x $cli ]]; then
    run_cli() { "$cli" --config-dir "$demo/config" --language english "$@"; }
    printf 'demo-master\ndemo-master\n' | run_cli master-password >/dev/null
    printf 'demo-master\ndocuments1\ndocuments1\n' | run_cli create Documents 'C:\Documents' >/dev/null
    printf 'demo-master\nphotos-pw1\nphotos-pw1\n' | run_cli create Photos 'C:\Photos' >/dev/null
    run_cli --quiet encrypt Photos
    printf 'demo-master\nmusic-pw12\nmusic-pw12\n' |
        run_cli create Music 'C:\Music' 'D:\Music' >/dev/null
    run_cli --quiet encrypt Music
    # Drive D: goes away: Music is neither locked nor open now (the orange picture).
    printf '[Drives]\nC=%s,fixed\n' "$demo/c" > "$demo/config/drives.ini"
else
    echo "screenshot.sh: $cli not built; the folder list will be empty" >&2
fi

export BRACKENSHADE_CONFIG_DIR=$demo/config
export XDG_RUNTIME_DIR=$demo/runtime
export LANG=${LANG:-C.UTF-8}
# The language comes from LC_MESSAGES below; a priority list in LANGUAGE would come first.
unset LC_ALL LANGUAGE
if [[ $scale != 1 ]]; then
    export QT_SCALE_FACTOR=$scale
fi

# The program in the language `code`, its pictures into `dir`.
shoot() {
    local code=$1 dir=$2
    mkdir -p "$dir"
    for picture in "${pictures[@]}"; do rm -f "$dir/$picture.png"; done
    export BRACKENSHADE_SCREENSHOT_DIR=$dir
    export LC_MESSAGES=$code
    if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
        echo "Starting the program ($code) on this display for about 4 seconds..."
        timeout 60 "$program"
    elif command -v xvfb-run >/dev/null; then
        echo "No display: starting the program ($code) on a virtual display (Xvfb)..."
        timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
    else
        echo "No display and no xvfb-run: using Qt's offscreen platform ($code)..."
        QT_QPA_PLATFORM=offscreen timeout 60 "$program"
    fi
    for picture in "${pictures[@]}"; do
        if [[ ! -s $dir/$picture.png ]]; then
            echo "screenshot.sh: $dir/$picture.png was not written" >&2
            exit 1
        fi
    done
}

for code in $languages; do
    dir=$out
    [[ $code == en ]] || dir=$out/$code
    [[ $scale == 1 ]] || dir=$out/$code-x$scale
    shoot "$code" "$dir"
    echo "Screenshots ($code): $dir/{$(IFS=,; echo "${pictures[*]}")}.png"
done
