#!/usr/bin/env bash
# Does Wine pass a Remote's hidraw node through to hid.dll? Boots the kernel bench's machine
# (Debian's kernel with hid-wiimote, a virtual Remote on /dev/uhid), makes a Wine prefix there
# and runs wq_hid_probe.exe in it: the HID devices Windows programs see, and whether a status
# request written to the Remote comes back as reports.
#   wine-hidraw-probe.sh BUILD_DIR(windows) KERNEL_BUILD_DIR(dev) RESULTS_DIR
set -euo pipefail
windows=$(cd "$1" && pwd) dev=$(cd "$2" && pwd) results=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
mkdir -p "$results"
cat >"$results/guest.sh" <<GUEST
set -x
export WQ_WINEBUS_HIDRAW_ONLY=${WQ_WINEBUS_HIDRAW_ONLY:-0}
export WINEPREFIX=/tmp/wine-probe
$dev/tests/kernel/remote/wq_virtual_remote --log /tmp/remote.log &
for i in \$(seq 100); do ls /dev/hidraw* >/dev/null 2>&1 && break; sleep 0.2; done
ls -l /dev/hidraw*
udevadm settle
date +%T
$root/scripts/wine-run.sh --new-prefix >/dev/null 2>&1
date +%T
# By default Wine takes the Remote's input device (the kernel driver's key device) rather
# than its hidraw node: with WQ_WINEBUS_HIDRAW_ONLY=1 its bus takes hidraw nodes alone.
if [ "\${WQ_WINEBUS_HIDRAW_ONLY:-0}" = 1 ]; then
  $root/scripts/wine-run.sh reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v DisableInput /t REG_DWORD /d 1 /f
  $root/scripts/wine-run.sh reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f
  $root/scripts/wine-run.sh --end-prefix
fi
# Bounded: a HID layer that hangs is a finding too.
timeout 240 $root/scripts/wine-run.sh $windows/tests/win32/probe/wq_hid_probe.exe
echo "probe ended with \$? at \$(date +%T)"
ls /tmp/wine-probe/system.reg >/dev/null && grep -c -i hidraw /tmp/wine-probe/system.reg
$root/scripts/wine-run.sh --end-prefix
kill %1
GUEST
# Without SMAP: under TCG with it, Wine's return from a system call (iretq in user mode) takes a
# kernel oops on its first call.
"$root/tests/kernel/vm/run-in-vm.sh" --cache "$dev/tests/kernel/cache" --results "$results" --timeout 900 \
  --cpu max,-smap -- sh "$results/guest.sh"
