#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine on a private X server with a tray host:
#   wine-program-test.sh SIM_EXE RECORDER_EXE RESULTS_DIR
# WiiQuibo_MK-sim.exe starts and shows its main window (a screenshot goes to RESULTS_DIR);
# a click on the activation button hides it into the tray, and the simulated Remote's presses
# (A assigned Enter, B a right click) reach a recorder of injected input in the same Wine
# session; a double click on the tray icon brings the window back; Alt+F4 ends the program,
# which writes its settings into %APPDATA%\WiiQuibo with the user's choices kept; started
# again and active, the end of the session writes them and ends it. Runs in the
# prefix $WINEPREFIX that the test setup made. Every wait is for a state, bounded.
set -euo pipefail
sim=$1 recorder=$2 results=$3
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$(cd "$here/../../.." && pwd)/scripts/wine-run.sh
mkdir -p "$results"
work=$(mktemp -d)
pids=()
cleanup() {
  touch "$work/stop"
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$wine_run" --end-prefix || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  echo "--- recorder log" >&2; cat "$work/input.log" >&2 2>/dev/null || true
  echo "--- output reports" >&2; cat "$work/reports.log" >&2 2>/dev/null || true
  echo "--- program output" >&2; cat "$work/program.out" >&2 2>/dev/null || true
  exit 1
}
source "$here/../wait-for.sh"

# The X server, on a display of its own choosing, and the tray host.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
pids+=($!)
read -r -t 30 -u "$displayfd" display || fail "Xvfb did not start"
export DISPLAY=":$display"
trayer --edge top --align right --widthtype pixel --width 100 --height 24 >"$work/trayer.out" 2>&1 &
pids+=($!)
wait_for "the tray host owns the notification area" xprop -root _NET_SUPPORTING_WM_CHECK
tray_owned() { xwininfo -root -tree | grep -q '"panel": ("panel" "trayer")'; }
wait_for "the tray host's panel" tray_owned

# The user's settings: A gives Enter, B a right click; the rest as Mouse Style.
appdata="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/WiiQuibo"
mkdir -p "$appdata"
printf '[SET1]\r\nC1_00=0\r\nC1_01=0\r\nC1_02=1\r\nC1_03=1\r\nC1_04=1\r\nC1_05=0\r\nC2_01=home\r\n' >"$appdata/WiiQuibo_MK.ini"
# From the activation on: A pressed and released, then B.
printf '500 30 00 08\n100 30 00 00\n300 30 00 04\n100 30 00 00\n' >"$work/remote.replay"

# Wine's drive Z: is the root of the file system.
windows_log="Z:${work//\//\\}\\input.log"
"$wine_run" "$recorder" "$windows_log" >"$work/recorder.out" 2>&1 &
pids+=($!)
# The recorder writes text lines the Windows way, CR LF.
input_has() { tr -d '\r' <"$work/input.log" | grep -qx "$1"; }
wait_for "the input recorder's hooks" input_has ready

"$wine_run" "$sim" --replay "$work/remote.replay" --log "$work/reports.log" >"$work/program.out" 2>&1 &
program=$!
main_window() { xdotool search --name '^Wii-Quibo: Mouse&Keyboard$' | head -n1; }
# (xwininfo without a window would wait for a click on one.)
viewable() { local window; window=$(main_window); [[ -n $window ]] && xwininfo -id "$window" | grep -q 'Map State: IsViewable'; }
wait_for "the main window" viewable
sleep 0.5  # nothing to wait on for the first paint but the paint itself; the picture is for people
import -window root "$results/win32-main-window.png"

eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
# The activation button's centre (264,556 150x24 in the window).
xdotool mousemove $((X + 339)) $((Y + 568)) click 1
hidden() { ! viewable; }
wait_for "the main window hidden by the activation" hidden
# Wine's explorer embeds each icon in the tray as a window of its own; a removed icon's window
# may stay, unmapped.
icon_window() {
  local window
  for window in $(xwininfo -root -tree | grep '("explorer.exe" "explorer.exe")' | grep -v ' 1x1+' | awk '{print $1}'); do
    if xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then
      echo "$window"
      return
    fi
  done
}
icon_shown() { [[ -n "$(icon_window)" ]]; }
wait_for "the tray icon" icon_shown
import -window root "$results/win32-tray.png"

for line in "key 0D down" "key 0D up" "right down" "right up"; do
  wait_for "the recorder got: $line" input_has "$line"
done
grep -q '^[0-9]* 11 10' "$work/reports.log" || fail "the LED report at the activation"

# Restore: a double click on the icon.
eval "$(xdotool getwindowgeometry --shell "$(icon_window)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat 2 --delay 80 1
wait_for "the main window back after the double click" viewable
icon_gone() { ! icon_shown; }
wait_for "the tray icon gone after the restore" icon_gone

# Alt+F4 closes the window: the settings are written, the program ends with 0.
xdotool windowfocus --sync "$(main_window)" key alt+F4
running() { kill -0 "$program"; }
ended() { ! running; }
wait_for "the program's end after Alt+F4" ended
status=0
wait "$program" || status=$?
((status == 0)) || fail "the program ended with $status"
settings=$(tr -d '\r' <"$appdata/WiiQuibo_MK.ini")
for line in '[SET1]' 'C1_02=1' 'C2_01=home' '[SET2]' 'C9_01=1'; do
  grep -qxF "$line" <<<"$settings" || fail "the settings written on exit lack $line"
done

# The session ends while the program is active (in the tray): Windows asks (WM_QUERYENDSESSION),
# then ends it (WM_ENDSESSION); the program writes its settings and ends.
rm "$appdata/WiiQuibo_MK.ini"
"$wine_run" "$sim" >"$work/program2.out" 2>&1 &
program=$!
wait_for "the main window, started again" viewable
eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
xdotool mousemove $((X + 339)) $((Y + 568)) click 1
wait_for "the main window hidden by the second activation" hidden
"$wine_run" wineboot --end-session
wait_for "the program's end with the session" ended
status=0
wait "$program" || status=$?
((status == 0)) || fail "the program ended with $status at the session's end"
[[ -f "$appdata/WiiQuibo_MK.ini" ]] || fail "no settings written at the session's end"
grep -q 'C1_00=0' "$appdata/WiiQuibo_MK.ini" || fail "the settings written at the session's end lack C1_00"
echo "PASSED: window, activation, Enter and right click through the tray, restore, exit with the settings written; the session's end while active writes them too"
