#!/usr/bin/env bash
# WiiQuibo_MK.exe under Wine against the real kernel driver: boots the kernel bench's machine
# (Debian's kernel with hid-wiimote, a virtual Remote on /dev/uhid), makes a Wine prefix
# whose HID bus takes hidraw nodes (winebus's input backend off: by default Wine offers the
# driver's key device instead, a HID device of its own making without output reports), and
# runs the program on Xvfb with a tray host: activation, the LED report at the Remote, A
# pressed on the Remote reaching a recorder of injected input as Enter, the end of the session
# writing the settings. What happens is printed; the last line says PASSED or FAILED.
#   wine-program-in-vm.sh BUILD_DIR(windows) BUILD_DIR(dev) RESULTS_DIR
set -euo pipefail
windows=$(cd "$1" && pwd) dev=$(cd "$2" && pwd) results=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkdir -p "$results"
cat >"$results/guest.sh" <<GUEST
set -u
export WINEPREFIX=/tmp/wine-probe DISPLAY=:5
run() { "$root/scripts/wine-run.sh" "\$@" </dev/null >>/tmp/wine.out 2>&1; }
fail() { echo "FAILED: \$*"; echo "--- input"; cat /tmp/input.log; echo "--- remote"; tail -n 20 /tmp/remote.log; exit 1; }
wait_for() { what=\$1; shift; n=0; until "\$@" >/dev/null 2>&1; do n=\$((n + 1)); [ \$n -lt 1200 ] || fail "\$what"; sleep 0.1; done; echo "ok: \$what"; }
mkfifo /tmp/remote.ctl
$dev/tests/kernel/remote/wq_virtual_remote --control /tmp/remote.ctl --log /tmp/remote.log </dev/null >/tmp/remote.out 2>&1 &
wait_for "the Remote's hidraw node" ls /dev/hidraw0
udevadm settle
Xvfb :5 -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
wait_for "the X server" xdpyinfo
trayer --edge top --align right --widthtype pixel --width 100 --height 24 </dev/null >/dev/null 2>&1 &
run --new-prefix
run reg add 'HKLM\\System\\CurrentControlSet\\Services\\winebus' /v DisableInput /t REG_DWORD /d 1 /f
run reg add 'HKLM\\System\\CurrentControlSet\\Services\\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f
run --end-prefix
appdata=\$WINEPREFIX/drive_c/users/root/AppData/Roaming/WiiQuibo
mkdir -p "\$appdata"
printf '[SET1]\\r\\nC1_02=1\\r\\n' >"\$appdata/WiiQuibo_MK.ini"
run $windows/tests/win32/probe/../program/wq_input_recorder.exe 'Z:\\tmp\\input.log' &
wait_for "the recorder" grep -q ready /tmp/input.log
run $windows/app/win32/WiiQuibo_MK.exe &
program=\$!
window() { xdotool search --name '^Wii-Quibo: Mouse&Keyboard\$' | head -n1; }
shown() { w=\$(window); [ -n "\$w" ] && xwininfo -id "\$w" | grep -q IsViewable; }
wait_for "the main window" shown
eval "\$(xdotool getwindowgeometry --shell "\$(window)")"
xdotool mousemove \$((X + 339)) \$((Y + 568)) click 1
hidden() { ! shown; }
wait_for "the window in the tray after the activation" hidden
wait_for "the LED report at the Remote" grep -q ' 11 10' /tmp/remote.log
printf '0 30 00 08\\n200 30 00 00\\n' >/tmp/a.replay
echo "play /tmp/a.replay" >/tmp/remote.ctl
wait_for "Enter from A at the recorder" grep -q 'key 0D down' /tmp/input.log
run wineboot --end-session
ended() { ! kill -0 \$program; }
wait_for "the program's end with the session" ended
wait_for "the settings written" grep -q 'C9_01' "\$appdata/WiiQuibo_MK.ini"
echo "--- input"; cat /tmp/input.log
echo "--- the Remote's output reports (the last ones)"; tail -n 12 /tmp/remote.log
echo PASSED
run --end-prefix
GUEST
"$root/tests/kernel/vm/run-in-vm.sh" --cache "$dev/tests/kernel/cache" --results "$results" --timeout 900 \
  --cpu max,-smap -- bash "$results/guest.sh"
