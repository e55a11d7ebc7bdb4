#!/usr/bin/env bash
# Installs what is missing, builds the program and the reader simulator, and starts the program.
#
#   ./run.sh                      no reader attached (no /dev/ttyUSB* or /dev/ttyACM*): starts the reader
#                                 simulator with 20 blank cards (10 HITAG 2, 10 HITAG S) that it lays on
#                                 the reader one after the other, points the program's serial port at it
#                                 and stops it again when the program exits.
#                                 A USB reader attached: no simulator; the program keeps its port setting
#                                 (if that still names the simulator, the first USB serial device is set).
#   ./run.sh --reader /dev/ttyUSB0
#                                 use the real reader on that port (a device path, ttyUSB0, or COM1 for
#                                 /dev/ttyS0); the port is stored in the settings, no simulator.
#   ./run.sh --no-sim             start the program with its settings as they are, no simulator.
#   ./run.sh --sim                always use the simulator, even with a USB serial device attached.
#
# Any further arguments go to the program (Qt options such as -platform offscreen). With the simulator,
# the program keeps its production journal in build/journal-sim.sqlite, so that the simulator's cards
# never enter the real one (unless the arguments name a journal with --journal).
# The settings file is build/kestodesk.cfg; only its "port" line is changed. The simulator's link is
# $XDG_RUNTIME_DIR/kesto-reader (or /tmp/kesto-reader-<user>), its output goes to build/readersim.log.
set -euo pipefail
cd "$(dirname "$0")"

mode=auto
reader=""
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --reader)
            [ $# -ge 2 ] || { echo "run.sh: --reader needs a port, e.g. --reader /dev/ttyUSB0" >&2; exit 2; }
            mode=reader; reader="$2"; shift 2 ;;
        --reader=*) mode=reader; reader="${1#--reader=}"; shift ;;
        --no-sim) mode=none; shift ;;
        --sim) mode=sim; shift ;;
        *) args+=("$1"); shift ;;
    esac
done

. scripts/deps.sh
kesto_deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target kestodesk readersim

cfgfile=build/kestodesk.cfg
if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ] && [ -w "$XDG_RUNTIME_DIR" ]; then
    link="$XDG_RUNTIME_DIR/kesto-reader"
else
    link="/tmp/kesto-reader-$(id -un)"
fi

# The port the settings name now (empty without one).
current_port() {
    [ -f "$cfgfile" ] && sed -n 's/^port=//p' "$cfgfile" | head -n 1 || true
}

# Replaces the top-level "port" line of the settings file, or appends one; every other line stays.
# The settings store (app/sqcfg) owns that file's format: this follows it and must change with it.
set_port() {
    local tmp="$cfgfile.run.$$"
    if [ -f "$cfgfile" ]; then
        PORT="$1" awk 'BEGIN { done = 0 }
            /^port=/ && !done { print "port=" ENVIRON["PORT"]; done = 1; next }
            { print }
            END { if (!done) print "port=" ENVIRON["PORT"] }' "$cfgfile" > "$tmp"
    else
        printf 'port=%s\n' "$1" > "$tmp"
    fi
    mv -f "$tmp" "$cfgfile"
}

if [ "$mode" = auto ]; then
    usb=$(ls /dev/ttyUSB* /dev/ttyACM* 2>/dev/null | head -n 1 || true)
    if [ -z "$usb" ]; then
        mode=sim
    else
        mode=none
        port=$(current_port)
        if [ -z "$port" ] || [ "$port" = "$link" ]; then
            echo "Reader port: $usb"
            set_port "$usb"
        fi
    fi
fi

simpid=""
stop_sim() {
    if [ -n "$simpid" ] && kill -0 "$simpid" 2>/dev/null; then
        kill -TERM "$simpid" 2>/dev/null || true
        wait "$simpid" 2>/dev/null || true
    fi
    simpid=""
}
trap stop_sim EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

case "$mode" in
    reader)
        set_port "$reader" ;;
    sim)
        # --feed lays the next card after each written one, and keeps the simulator running without
        # a console on its standard input. A link left behind by a simulator that was killed would
        # look like the new one before it is up: remove it first.
        if [ -L "$link" ]; then rm -f "$link"; fi
        ./build/readersim --cards hitag2:10,hitags:10 --feed --link "$link" \
            < /dev/null > build/readersim.log 2>&1 &
        simpid=$!
        for _ in $(seq 100); do
            [ -L "$link" ] && break
            kill -0 "$simpid" 2>/dev/null || break
            sleep 0.1
        done
        if [ ! -L "$link" ]; then
            echo "run.sh: the reader simulator did not start:" >&2
            cat build/readersim.log >&2
            exit 1
        fi
        echo "Reader simulator on $link ($(head -n 1 build/readersim.log)), 20 blank cards"
        set_port "$link"
        journal=yes
        for a in "${args[@]+"${args[@]}"}"; do
            case "$a" in --journal|--journal=*) journal=no ;; esac
        done
        if [ "$journal" = yes ]; then
            args=(--journal build/journal-sim.sqlite "${args[@]+"${args[@]}"}")
            echo "Journal of the simulated cards: build/journal-sim.sqlite"
        fi ;;
esac

rc=0
./build/kestodesk "${args[@]}" || rc=$?
exit "$rc"
