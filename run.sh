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
#   ./run.sh --desk NAME          one of several desks on this computer: settings of its own
#                                 (build/kestodesk-NAME.cfg, with desk=NAME), and with the simulator a
#                                 simulator of its own (link kesto-reader-NAME, cards with serials of
#                                 their own, build/readersim-NAME.log). Start each desk in a terminal of
#                                 its own, all with the same --journal (a postgresql:// URL, or with the
#                                 simulator by default build/journal-sim.sqlite) to share a batch.
#
# Any further arguments go to the program (Qt options such as -platform offscreen). With the simulator,
# the program keeps its production journal in build/journal-sim.sqlite, so that the simulator's cards
# never enter the real one (unless the arguments name a journal with --journal).
# The settings file is build/kestodesk.cfg (build/kestodesk-NAME.cfg with --desk NAME); only its
# "port" line (and "desk") is changed. The simulator's link is $XDG_RUNTIME_DIR/kesto-reader (or
# /tmp/kesto-reader-<user>), its output goes to build/readersim.log, its cards' pages to
# build/readersim.dump when it stops (each with -NAME for a desk). Every run's blank cards have serials
# that the runs before did not give out (counted in build/readersim.serials), so that the journal of
# the simulated cards never takes a new blank card for one written before.
set -euo pipefail
cd "$(dirname "$0")"

mode=auto
reader=""
desk=""
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --desk)
            [ $# -ge 2 ] || { echo "run.sh: --desk needs a name, e.g. --desk desk2" >&2; exit 2; }
            desk="$2"; shift 2 ;;
        --desk=*) desk="${1#--desk=}"; shift ;;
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

if [ -n "$desk" ] && ! [[ "$desk" =~ ^[A-Za-z0-9._-]+$ ]]; then
    echo "run.sh: a desk name is letters, digits, '.', '_' and '-', not '$desk'" >&2
    exit 2
fi
suffix="${desk:+-$desk}"
cfgfile="build/kestodesk$suffix.cfg"
simlog="build/readersim$suffix.log"
simserials="build/readersim$suffix.serials"
simdump="build/readersim$suffix.dump"
if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ] && [ -w "$XDG_RUNTIME_DIR" ]; then
    link="$XDG_RUNTIME_DIR/kesto-reader$suffix"
else
    link="/tmp/kesto-reader-$(id -un)$suffix"
fi

# The port the settings name now (empty without one).
current_port() {
    [ -f "$cfgfile" ] && sed -n 's/^port=//p' "$cfgfile" | head -n 1 || true
}

# Replaces the top-level line of key $1 in the settings file by $1=$2, or appends one; every other line
# stays. The settings store (app/sqcfg) owns that file's format: this follows it and must change with it.
set_key() {
    local tmp="$cfgfile.run.$$"
    if [ -f "$cfgfile" ]; then
        KEY="$1" VALUE="$2" awk 'BEGIN { done = 0 }
            index($0, ENVIRON["KEY"] "=") == 1 && !done { print ENVIRON["KEY"] "=" ENVIRON["VALUE"]; done = 1; next }
            { print }
            END { if (!done) print ENVIRON["KEY"] "=" ENVIRON["VALUE"] }' "$cfgfile" > "$tmp"
    else
        printf '%s=%s\n' "$1" "$2" > "$tmp"
    fi
    mv -f "$tmp" "$cfgfile"
}
set_port() { set_key port "$1"; }

if [ -n "$desk" ]; then
    set_key desk "$desk"
    args=(--settings "$cfgfile" "${args[@]+"${args[@]}"}")
fi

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

# The simulator's --serials for this run (hexadecimal). The journal of the simulated cards outlives the
# simulator, and a blank card with a serial that it has seen would count as a card written before (its
# number "overwritten"): so each run's cards get serials that no run before gave out. Each desk has a
# window of 0x10000 serials of its own (apart by its name); every run moves 0x40 on within it (10
# cards of each kind are used), counted in build/readersim[-NAME].serials, and only after 1024 runs do
# serials come round again.
next_serials() {
    local window=0 run=0
    if [ -n "$desk" ]; then
        window=$(( ($(printf '%s' "$desk" | cksum | cut -d' ' -f1) % 0x2FFF + 1) << 16 ))
    fi
    if [ -f "$simserials" ]; then
        run=$(head -n 1 "$simserials")
        [[ "$run" =~ ^[0-9]{1,9}$ ]] || run=0
    fi
    run=$(( 10#$run % 1024 ))
    echo $(( (run + 1) % 1024 )) > "$simserials.$$"
    mv -f "$simserials.$$" "$simserials"
    printf '%X\n' $(( window + run * 0x40 ))
}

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
        serials=$(next_serials)
        ./build/readersim --cards hitag2:10,hitags:10 --feed --serials "$serials" --link "$link" \
            --dump "$simdump" < /dev/null > "$simlog" 2>&1 &
        simpid=$!
        for _ in $(seq 100); do
            [ -L "$link" ] && break
            kill -0 "$simpid" 2>/dev/null || break
            sleep 0.1
        done
        if [ ! -L "$link" ]; then
            echo "run.sh: the reader simulator did not start:" >&2
            cat "$simlog" >&2
            exit 1
        fi
        echo "Reader simulator on $link ($(head -n 1 "$simlog")), 20 blank cards, serials" \
            "$(printf '%X' $((0x20000001 + 0x$serials)))... (HITAG 2), $(printf '%X' $((0x50000001 + 0x$serials)))... (HITAG S)"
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
