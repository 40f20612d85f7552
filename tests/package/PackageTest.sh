#!/usr/bin/env bash
# The Debian package as a user meets it, on this machine: the package is built and checked
# with lintian, installed with dpkg, its desktop files are checked where the desktop looks
# for them, an ordinary user starts the installed WiiQuibo_MK-sim on a private X server
# with a tray host, activates it and ends it from the tray menu, and the settings file is
# in that user's configuration folder; then the package is purged and nothing of it is left
# but that settings file.
#
# A real install, so it runs as root and refuses to touch a wiiquibo that is installed
# already. Whatever happens, the package, the processes and the user it made are removed
# on exit. Every wait is for a state, bounded by a deadline.
#
#   PackageTest.sh --cmake CMAKE --build-dir DIR --activation-point PROGRAM --version VERSION --app-id ID
#
# PROGRAM prints the activation button's centre in the main window, "x y".
set -euo pipefail -o errtrace
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND" >&2' ERR

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
readonly source_dir
readonly package=wiiquibo
readonly test_user=wqpkgtest
readonly main_caption='Wii-Quibo: Mouse&Keyboard'
readonly window_size='435x641'
readonly bound=30  # seconds any one state may take to arrive

cmake=cmake build_dir='' activation_point='' version='' app_id=''
usage="usage: $0 [--cmake CMAKE] --build-dir DIR --activation-point PROGRAM --version VERSION --app-id ID"
while (($#)); do
  case $1 in
    --cmake) cmake=$2; shift 2 ;;
    --build-dir) build_dir=$2; shift 2 ;;
    --activation-point) activation_point=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --app-id) app_id=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
[[ -n $build_dir && -n $activation_point && -n $version && -n $app_id ]] || { echo "$usage" >&2; exit 2; }

step() { echo "== $*"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# wait_until WHAT COMMAND...: runs COMMAND until it succeeds, for at most $bound seconds.
wait_until() {
  local what=$1
  shift
  local deadline=$(($(date +%s) + bound))
  until "$@"; do
    (($(date +%s) < deadline)) || fail "$what: not within ${bound} s"
    sleep 0.1
  done
}

if ((EUID != 0)); then
  echo "skipped: installs a package on this machine, so it runs as root"
  exit 77
fi
for tool in dpkg dpkg-query lintian desktop-file-validate appstreamcli fc-match Xvfb trayer xdotool xwininfo xprop \
  python3 setpriv useradd userdel; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
# Removed but not purged (config-files) leaves no file of it; the test's purge ends that too.
status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
if [[ -n $status && $status != not-installed && $status != config-files ]]; then
  fail "$package is on this machine already ($status): the test installs and removes it, so remove it first"
fi

work=$(mktemp -d /tmp/wiiquibo-package.XXXXXX)
chmod 755 "$work"
home=$work/home
installed=no
created_user=no
pids=()
program=''

cleanup() {
  local rc=$?
  if ((rc != 0)) && [[ -n $program ]]; then
    echo "WiiQuibo_MK-sim $(kill -0 "$program" 2>/dev/null && echo "still runs" || echo "has ended"); its standard error:"
    cat "$work/program.err" 2>/dev/null || true
  fi
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [[ $installed == yes ]] && dpkg-query -W "$package" >/dev/null 2>&1; then
    dpkg --purge "$package" >/dev/null || echo "could not purge $package" >&2
  fi
  if [[ $created_user == yes ]]; then
    userdel "$test_user" || echo "could not delete the user $test_user" >&2
  fi
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT

step "building the package"
deb=$build_dir/${package}_${version}_$(dpkg --print-architecture).deb
readonly deb
rm -f "$deb"
"$cmake" --build "$build_dir" --target package wq_activation_point
read -r activate_x activate_y < <("$activation_point") || fail "$activation_point gives no activation point"
[[ -f $deb ]] || fail "no $deb after building the package"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

step "lintian"
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

# Which of the package's folders the machine has already, so that removal may leave them.
declare -A existed=()
while IFS= read -r path; do
  path=/${path#./}
  path=${path%/}
  [[ -d $path && ! -L $path ]] && existed[$path]=1
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t)

step "installing: dpkg -i $deb"
installed=yes
dpkg -i "$deb"
[[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package") == "ii " ]] || fail "$package is not installed and configured"

step "the installed files"
desktop=/usr/share/applications/$app_id.desktop
[[ -f $desktop ]] || fail "no desktop entry $desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[[ -z $report ]] || fail "desktop-file-validate: $report"
grep -qx "Exec=WiiQuibo_MK" "$desktop" || fail "the desktop entry does not start WiiQuibo_MK"
[[ $(command -v WiiQuibo_MK) == /usr/bin/WiiQuibo_MK ]] || fail "WiiQuibo_MK is not /usr/bin/WiiQuibo_MK"

metainfo=/usr/share/metainfo/$app_id.metainfo.xml
[[ -f $metainfo ]] || fail "no metainfo $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

# The icon the entry names, looked up as the icon theme does: in each folder that the
# hicolor theme's index lists.
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ $icon == "$app_id" ]] || fail "the desktop entry's icon is '$icon', not $app_id"
theme=/usr/share/icons/hicolor
found=()
IFS=, read -r -a theme_dirs < <(sed -n 's/^Directories=//p' "$theme/index.theme")
for dir in "${theme_dirs[@]}"; do
  for extension in svg png; do
    [[ -f $theme/$dir/$icon.$extension ]] && found+=("$dir/$icon.$extension")
  done
done
printf 'icon in the theme: %s\n' "${found[@]:-none}"
[[ " ${found[*]} " == *" scalable/apps/$icon.svg "* ]] || fail "the icon $icon is not in $theme/scalable/apps"

for page in WiiQuibo_MK WiiQuibo_MK-sim; do
  gzip -t "/usr/share/man/man1/$page.1.gz" || fail "no manual page for $page"
done
cmp "$source_dir/packaging/70-wiiquibo.rules" /usr/lib/udev/rules.d/70-wiiquibo.rules ||
  fail "the udev rule is not in /usr/lib/udev/rules.d"
# The Wayland path: the rule opens /dev/uinput to the user at the seat, the module is loaded
# at boot, and the manual says how input is sent and how to choose.
grep -Eq '^KERNEL=="uinput", SUBSYSTEM=="misc", .*TAG\+="uaccess"' /usr/lib/udev/rules.d/70-wiiquibo.rules ||
  fail "the installed udev rule gives no access to /dev/uinput"
grep -qx uinput /usr/lib/modules-load.d/wiiquibo.conf || fail "no modules-load.d file that loads uinput"
manual=$(zcat /usr/share/man/man1/WiiQuibo_MK.1.gz)
grep -qx '\.SH INPUT BACKENDS' <<<"$manual" || fail "the manual page has no section on the input backends"
for text in WIIQUIBO_INPUT WAYLAND_DISPLAY '/usr/lib/modules\\-load.d/wiiquibo.conf'; do
  grep -q -- "$text" <<<"$manual" || fail "the manual page does not mention $text"
done

step "an ordinary user runs the installed WiiQuibo_MK-sim"
if ! id "$test_user" >/dev/null 2>&1; then
  useradd --user-group --no-create-home --home-dir "$home" --shell /usr/sbin/nologin "$test_user"
  created_user=yes
fi
uid=$(id -u "$test_user")
mkdir -m 700 "$home" "$work/runtime"
chown "$test_user:" "$home" "$work/runtime"

# "${as_user[@]}" COMMAND...: COMMAND as the test user, in its home folder, with only the
# environment given here. Started in the background it keeps its process id through setpriv
# and env, which both exec.
as_user=()
user_environment() {
  as_user=(setpriv --reuid="$uid" --regid="$(id -g "$test_user")" --init-groups --
    env -i -C "$home" HOME="$home" USER="$test_user" LOGNAME="$test_user" PATH=/usr/bin:/bin LANG=C.UTF-8
    XDG_RUNTIME_DIR="$work/runtime" "$@")
}
user_environment
# The folder of X servers' sockets, as the system makes it at boot; a server run by a user
# cannot make it with the right owner.
[[ -d /tmp/.X11-unix ]] || install -d -m 1777 /tmp/.X11-unix
"${as_user[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until "Xvfb reports its display" grep -q '^[0-9][0-9]*$' "$work/display"
user_environment DISPLAY=":$(head -n 1 "$work/display")"
as_user() { "${as_user[@]}" "$@"; }

"${as_user[@]}" trayer --edge bottom --align left >"$work/trayer.log" 2>&1 &
pids+=($!)

# The owner of the notification area's selection, through Xlib.
tray_owned() {
  as_user python3 -c '
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = x.XOpenDisplay(None)
sys.exit(0 if display and x.XGetSelectionOwner(display, x.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0)) else 1)'
}
wait_until "trayer owns the notification area" tray_owned

# Without a session bus Qt puts its tray icon into the tray host through XEMBED.
"${as_user[@]}" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS= /usr/bin/WiiQuibo_MK-sim \
  >"$work/program.out" 2>"$work/program.err" &
program=$!
pids+=("$program")

running() { kill -0 "$program" 2>/dev/null; }
# The program's windows: those whose _NET_WM_PID is its process.
program_windows() { as_user xdotool search --all --pid "$program" 2>/dev/null || true; }
viewable() { as_user xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
parent_of() { as_user xwininfo -children -id "$1" 2>/dev/null | awk '/Parent window id:/ {print $4}'; }
root=$(as_user xwininfo -root | awk '/Window id:/ {print $4}')

main_window=''
find_main_window() {
  main_window=''
  local window
  for window in $(program_windows); do
    if viewable "$window" && [[ $(as_user xdotool getwindowname "$window") == "$main_caption" ]]; then
      main_window=$window
      return 0
    fi
  done
  return 1
}
wait_until "the main window is shown" find_main_window
eval "$(as_user xdotool getwindowgeometry --shell "$main_window")"
[[ ${WIDTH}x${HEIGHT} == "$window_size" ]] || fail "the main window is ${WIDTH}x${HEIGHT}, not $window_size"

# The program's tray icon: one of its windows that the tray host has taken in.
tray_icon=''
find_tray_icon() {
  tray_icon=''
  local window parent
  for window in $(program_windows); do
    parent=$(parent_of "$window")
    if [[ -n $parent && $parent != "$root" ]] && viewable "$window" &&
      ! as_user xprop -id "$parent" _NET_WM_PID 2>/dev/null | grep -qw "$program"; then
      tray_icon=$window
      return 0
    fi
  done
  return 1
}
active() { ! viewable "$main_window" && find_tray_icon; }

step "activating"
as_user xdotool mousemove $((X + activate_x)) $((Y + activate_y)) click 1
wait_until "the main window goes into the tray" active

step "ending from the tray menu"
read -r icon_x icon_y icon_w icon_h < <(as_user xwininfo -id "$tray_icon" | awk -F: '
  /Absolute upper-left X/ {x = $2 + 0}
  /Absolute upper-left Y/ {y = $2 + 0}
  /Width/ {w = $2 + 0}
  /Height/ {h = $2 + 0}
  END {print x, y, w, h}')
as_user xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2)) click 3
# The menu: a shown top-level window of the program that the window manager may not
# manage (override-redirect), larger than a few pixels, and not a tool tip.
menu=''
find_menu() {
  menu=''
  local window
  for window in $(program_windows); do
    [[ $(parent_of "$window") == "$root" ]] || continue
    as_user xwininfo -id "$window" 2>/dev/null | awk '
      /Map State:/ {viewable = $3 == "IsViewable"}
      /Override Redirect State:/ {override = $4 == "yes"}
      /Width:/ {width = $2}
      /Height:/ {height = $2}
      END {exit !(viewable && override && width > 3 && height > 3)}' || continue
    as_user xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && continue
    menu=$window
    return 0
  done
  return 1
}
wait_until "the tray icon's menu opens" find_menu
# The access key of "終了(&X)"; it reaches the menu whether or not it holds the keyboard yet.
as_user xdotool windowfocus "$menu" key x
ended() { ! running; }
wait_until "the program ends" ended
wait "$program" || fail "the program ended with status $?"

settings=$home/.config/WiiQuibo/WiiQuibo_MK.ini
[[ -s $settings ]] || fail "no settings in $settings"
[[ $(stat -c %U "$settings") == "$test_user" ]] || fail "$settings does not belong to $test_user"
echo "settings saved in ~/.config/WiiQuibo/WiiQuibo_MK.ini:"
sed 's/^/  /' "$settings"

step "the font alias"
face=$(as_user fc-match -f '%{family}' 'ＭＳ Ｐゴシック')
[[ ,$face, == *,IPAPGothic,* ]] || fail "ＭＳ Ｐゴシック is drawn with '$face', not IPAPGothic"
echo "ＭＳ Ｐゴシック -> $face"

step "removing: dpkg --purge $package"
mapfile -t files < <(dpkg -L "$package" | grep -vx '/\.')
dpkg --purge "$package"
installed=no
status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
[[ -z $status || $status == not-installed ]] || fail "$package is still known to dpkg as $status"
left=()
kept=0
for path in "${files[@]}"; do
  [[ -e $path || -L $path ]] || continue
  if [[ -d $path && ! -L $path && -n ${existed[$path]:-} ]]; then
    kept=$((kept + 1))
    continue
  fi
  left+=("$path")
done
((${#left[@]} == 0)) || fail "left behind by the package: ${left[*]}"
[[ -s $settings ]] || fail "removing the package took the user's settings"
echo "of the package's ${#files[@]} paths, all are gone but $kept folders the machine had before"
echo "the user's settings are kept"
echo "passed"
