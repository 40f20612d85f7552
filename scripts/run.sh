#!/usr/bin/env bash
# Installs what is needed, builds the optimised programs and runs the main job.
#  - With a display (DISPLAY set): starts WiiQuibo_MK, the program for a real Remote.
#  - Without one (a server, CI): shows the main job on a private X server with a tray host.
#    WiiQuibo_MK-sim runs with the demo script scripts/demo/demo.replay, is activated with a
#    click, and its Remote's presses reach the X server; then it prints what the X server
#    received, the output reports sent to the Remote, where the screenshot of the main
#    window is, and, after an exit through the tray menu, the settings file written.
# The benchmarks have their own command: ./scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target WiiQuibo_MK WiiQuibo_MK-sim wq_x_desktop

if [[ -n "${DISPLAY:-}" ]]; then
  exec build/release/app/WiiQuibo_MK
fi

here=$PWD
x_desktop=$here/build/release/tests/support/x-desktop
demo=$here/scripts/demo
shots=$here/build/release/demo
work=$(mktemp -d)
pids=()

# Every process started here goes when the script ends, however it ends.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 20 s for a command to succeed.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 200); do
    if "$@" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  echo "run.sh: waited in vain for $what" >&2
  return 1
}

# A private X server on the first free display, which it writes once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
wait_for "Xvfb" grep -q . "$work/display"
export DISPLAY=:$(head -n1 "$work/display")
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A separate client that records what reaches the display, then the tray host above it.
"$x_desktop" record >"$work/events" &
recorder=$!
pids+=("$recorder")
wait_for "the recording client" grep -q '^recording' "$work/events"
trayer --edge bottom --align left >/dev/null 2>&1 &
pids+=($!)
"$x_desktop" wait-tray-host

# The program from a folder of its own, where its settings file goes.
mkdir "$work/app"
cp build/release/app/WiiQuibo_MK-sim "$demo/WiiQuibo_MK.ini" "$work/app/"
"$work/app/WiiQuibo_MK-sim" --replay "$demo/demo.replay" --log "$work/app/reports.log" 2>"$work/stderr" &
program=$!
pids+=("$program")
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" --name '^Wii-Quibo: Mouse&Keyboard$' | head -n1)

mkdir -p "$shots"
import -window "$window" "$shots/main-window.png"

# The activation button, "■ 作動 (タスクトレイへ) ■", where the window's layout has it.
read -r activation_x activation_y < <("$x_desktop" activation-button "$window")
xdotool mousemove "$activation_x" "$activation_y" click 1 mousemove 200 200
read -r icon_x icon_y < <("$x_desktop" tray-icon "$program")

# The script plays from the activation on; it is over after the sum of its delays.
script_ms=$(sed 's/#.*//' "$demo/demo.replay" | awk 'NF { ms += $1 } END { print ms + 0 }')
sleep "$(awk -v ms="$script_ms" 'BEGIN { print ms / 1000 + 0.5 }')"

# Exit through the tray menu: 終了(&X).
"$x_desktop" choose "$program" x
status=0
wait_for "the program to end" bash -c "! kill -0 $program"
wait "$program" || status=$?
kill -TERM "$recorder"
wait "$recorder" || true

echo
echo "== What the X server received, as a separate client saw it (ms from its start)"
echo "   The pointer goes to the activation button ($activation_x,$activation_y), which is clicked, and rests at"
echo "   200,200; there the Remote clicks and presses keys, then steers the pointer with the"
echo "   cross key and by its tilt; at last the pointer goes to the tray icon ($icon_x,$icon_y) for the menu."
grep -v '^recording' "$work/events"
echo
echo "== Output reports sent to the Remote (ms since the program started, bytes)"
reports=$work/app/reports.log
if (($(wc -l <"$reports") > 12)); then
  head -n 8 "$reports"
  echo "   ..."
  tail -n 3 "$reports"
else
  cat "$reports"
fi
echo "   $(wc -l <"$reports") reports:"
cut -d' ' -f2-4 "$reports" | sort | uniq -c | sed 's/^ */     /; s/ 11 10 00$/ × 11 10 00 ... (LED 1 on)/; s/ 12 00 31$/ × 12 00 31 ... (buttons and motion)/; s/ 12 00 30$/ × 12 00 30 ... (buttons only)/'
echo
echo "== Screenshot of the main window before the activation"
echo "   $shots/main-window.png"
echo
echo "== Settings file written on exit (exit code $status): WiiQuibo_MK.ini"
tr -d '\r' <"$work/app/WiiQuibo_MK.ini" | sed 's/^/   /'
