#!/usr/bin/env bash
# Runs a command inside Debian's own kernel under QEMU (TCG: no KVM needed), with that
# kernel's own modules, the host's root file system shared read-only and one results folder
# shared writable.
#
#   run-in-vm.sh --cache DIR --results DIR [--timeout S] [--cpu MODEL] -- COMMAND [ARGUMENT...]
#
# The kernel is Debian's linux-image package that linux-image-amd64 depends on, fetched with
# apt-get download and unpacked with dpkg-deb into the cache folder (nothing is installed).
# The initramfs holds the static busybox and the modules that mount the host's root over
# virtio-9p; the guest then runs guest-run.sh from the host's root, which loads the driver
# modules from the unpacked package, starts udevd and runs COMMAND as root, in this script's
# working directory (read-only there, as the whole host root is). COMMAND's output
# goes to the console (this script's output) and to RESULTS/output.txt; this script ends
# with COMMAND's exit status. RESULTS/summary.txt keeps the kernel version, the driver's first
# lines and the outcome.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

cache= results= timeout=900 cpu=max
while (($#)); do
  case "$1" in
    --cpu) cpu=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --results) results=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "run-in-vm.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [[ -z "$cache" || -z "$results" || $# -eq 0 ]]; then
  echo "usage: run-in-vm.sh --cache DIR --results DIR [--timeout S] [--cpu MODEL] -- COMMAND [ARGUMENT...]" >&2
  exit 2
fi

say() { echo "run-in-vm: $*"; }
fail() { echo "run-in-vm: $*" >&2; exit 1; }

mkdir -p "$cache" "$results"
cache=$(cd "$cache" && pwd)
results=$(cd "$results" && pwd)
# One run at a time per cache, which holds the kernel and the initramfs (two test runs of one
# build tree wait for each other rather than mix their files).
exec {lock}>"$cache/.lock"
flock "$lock"
rm -f "$results/status" "$results/output.txt" "$results/summary.txt"

command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is missing (package qemu-system-x86)"
[[ -x /bin/busybox ]] && ! ldd /bin/busybox >/dev/null 2>&1 || fail "/bin/busybox is missing or not static (package busybox-static)"
# CTest's code for a skipped test: only where QEMU cannot emulate at all.
if ! qemu-system-x86_64 -accel help 2>/dev/null | grep -qx tcg; then
  say "SKIPPED: this QEMU has no TCG accelerator and /dev/kvm is not used" | tee "$results/summary.txt"
  exit 77
fi

# --- The kernel package ------------------------------------------------------------------
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9].*\)$/\1/p' | head -n1
}
package=$(kernel_package)
if [[ -z "$package" ]]; then
  say "no package lists: apt-get update"
  apt-get update -qq
  package=$(kernel_package)
fi
[[ -n "$package" ]] || fail "cannot tell which kernel linux-image-amd64 depends on"
kver=${package#linux-image-}
tree=$cache/$package
if [[ ! -f "$tree/.unpacked" ]]; then
  say "fetching $package"
  rm -rf "$tree" && mkdir -p "$tree/deb"
  # Into a folder of the build tree, which apt's sandbox user may not be able to write.
  download() { (cd "$tree/deb" && apt-get download -q -o APT::Sandbox::User=root "$package"); }
  if ! download; then
    say "the download failed: apt-get update, and once more"
    apt-get update -qq && download || fail "apt-get download $package failed"
  fi
  dpkg-deb -x "$tree"/deb/*.deb "$tree/root"
  rm -rf "$tree/deb"
  # The package has no modules.dep (its postinst makes it): busybox's depmod writes one.
  /bin/busybox depmod -b "$tree/root" "$kver"
  touch "$tree/.unpacked"
fi
modules=$tree/root/lib/modules/$kver
vmlinuz=$tree/root/boot/vmlinuz-$kver
[[ -f "$vmlinuz" && -f "$modules/modules.dep" ]] || fail "the unpacked $package lacks its kernel or modules.dep"

# --- The initramfs -----------------------------------------------------------------------
# A module and what it needs, in load order (each after the ones it depends on), from
# modules.dep; a module needed twice is listed twice.
chain() {
  local path=$1 dep
  for dep in $(sed -n "s|^$path: *||p" "$modules/modules.dep"); do chain "$dep"; done
  echo "$path"
}
module_path() {
  sed -n "s|^\(.*/$1\.ko\):.*|\1|p" "$modules/modules.dep"
}
initramfs=$cache/initramfs-$kver.cpio.gz
if [[ ! -f "$initramfs" || "$initramfs" -ot "$here/initramfs-init.sh" ]]; then
  say "making the initramfs"
  staging=$(mktemp -d)
  trap 'rm -rf "$staging"' EXIT
  mkdir -p "$staging"/{bin,dev,proc,sys,newroot,modules}
  cp /bin/busybox "$staging/bin/busybox"
  ln -s busybox "$staging/bin/sh"
  for module in virtio_pci 9pnet_virtio 9p; do
    path=$(module_path "$module")
    [[ -n "$path" ]] || fail "$module is not in $package"
    chain "$path"
  done | awk '!seen[$0]++' | while read -r needed; do
    cp "$modules/$needed" "$staging/modules/"
    basename "$needed" >> "$staging/modules/order"
  done
  cp "$here/initramfs-init.sh" "$staging/init"
  chmod +x "$staging/init"
  (cd "$staging" && find . | /bin/busybox cpio -o -H newc 2>/dev/null | gzip -1) > "$initramfs.new"
  mv "$initramfs.new" "$initramfs"
  rm -rf "$staging"
  trap - EXIT
fi

# --- The run -----------------------------------------------------------------------------
printf '%q ' "$@" > "$results/command"
echo >> "$results/command"
echo "$modules" > "$results/modules"
pwd > "$results/directory"

# The guest gets fresh /tmp, /run, /var/tmp and /var/log: a project tree in one of them is
# shared once more, read-only at its own path, or the guest would not see it.
top=$(cd "$here/../../.." && pwd)
keep=()
case "$top/" in
  /tmp/*|/run/*|/var/tmp/*|/var/log/*)
    keep=(-virtfs "local,path=$top,mount_tag=keep,security_model=none,readonly=on,multidevs=remap")
    ;;
esac

say "booting $package under QEMU (TCG)"
start=$(date +%s)
set +e
timeout --foreground -k 10 "$timeout" qemu-system-x86_64 \
  -accel tcg -cpu "$cpu" -m 2G -smp 2 -nographic -no-reboot -nodefaults -serial stdio \
  -kernel "$vmlinuz" -initrd "$initramfs" \
  -append "console=ttyS0 panic=-1 loglevel=4 wq.results=$results wq.run=$here/guest-run.sh wq.keep=${keep:+$top}" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
  "${keep[@]}" \
  -virtfs "local,path=$results,mount_tag=results,security_model=none,multidevs=remap"
qemu_status=$?
set -e
say "the virtual machine ran $(( $(date +%s) - start )) s" | tee -a "$results/summary.txt"
if [[ ! -f "$results/status" ]]; then
  fail "the guest wrote no exit status (QEMU ended with $qemu_status)"
fi
exit "$(cat "$results/status")"
