#!/usr/bin/env bash
# The Windows installer under Wine, silently as an administrator's script would run it:
#   wine-installer-test.sh SETUP_EXE
# It puts both programs into Program Files\WiiQuibo with an uninstaller, a Start-menu entry
# for each and an entry in the list of programs; the installed simulated program runs; the
# uninstaller removes all that and leaves the user's settings. Runs in the prefix $WINEPREFIX
# that the test setup made. Every wait is for a state, bounded.
set -euo pipefail
setup=$1
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$(cd "$here/../../.." && pwd)/scripts/wine-run.sh
c="$WINEPREFIX/drive_c"
installed="$c/Program Files/WiiQuibo"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs"
entry="Wii-Quibo マウス＆キーボード.lnk"
sim_entry="Wii-Quibo マウス＆キーボード (Wiiリモコンなしで試す).lnk"
settings="$c/users/${USER:-$(id -un)}/AppData/Roaming/WiiQuibo/WiiQuibo_MK.ini"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\WiiQuibo'

fail() { echo "FAILED: $*" >&2; exit 1; }
source "$here/../wait-for.sh"
trap '"$wine_run" --end-prefix || true' EXIT

"$wine_run" "$setup" /S || fail "the installer ended with $?"
for file in WiiQuibo_MK.exe WiiQuibo_MK-sim.exe Uninstall.exe; do
  [[ -f "$installed/$file" ]] || fail "$file is not installed"
done
[[ -f "$menu/$entry" ]] || fail "no Start-menu entry \"$entry\""
[[ -f "$menu/$sim_entry" ]] || fail "no Start-menu entry \"$sim_entry\""
"$wine_run" reg query "$uninstall_key" /v DisplayName | grep -q 'Wii-Quibo' || fail "no entry in the list of programs"
version=$("$wine_run" "$installed/WiiQuibo_MK-sim.exe" --version | tr -d '\r')
[[ "$version" == "WiiQuibo_MK-sim "* ]] || fail "the installed simulated program says \"$version\""

# The user's settings, as the program leaves them.
mkdir -p "$(dirname "$settings")"
printf '[SET1]\r\nC1_00=3\r\n' >"$settings"
"$wine_run" "$installed/Uninstall.exe" /S || fail "the uninstaller ended with $?"
# It runs on from a copy of itself in the temporary folder, and ends when it is done.
gone() { [[ ! -e "$installed" && ! -e "$menu/$entry" && ! -e "$menu/$sim_entry" ]]; }
wait_for "the programs, the folder and the Start-menu entries removed" gone
key_gone() { ! "$wine_run" reg query "$uninstall_key" /v DisplayName; }
wait_for "the entry in the list of programs removed" key_gone
[[ "$(cat "$settings")" == $'[SET1]\r\nC1_00=3\r' || "$(tr -d '\r' <"$settings")" == $'[SET1]\nC1_00=3' ]] ||
  fail "the user's settings were not left as they were"
echo "PASSED: installed ($(stat -c %s "$setup") bytes), ran, uninstalled with the user's settings kept"
