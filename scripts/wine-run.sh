#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine (64-bit), for CTest's emulator.
#   wine-run.sh PROGRAM.exe [ARG...]   runs it in the prefix $WINEPREFIX, which must exist
#   wine-run.sh --new-prefix           makes $WINEPREFIX afresh (what was there is removed)
#   wine-run.sh --end-prefix           ends the prefix's wineserver and everything it runs
# No display is needed: Wine's desktop parts stay off unless $DISPLAY is set.
set -euo pipefail
if [[ -z "${WINEPREFIX:-}" ]]; then
  echo "wine-run.sh: WINEPREFIX is not set" >&2
  exit 2
fi
export WINEPREFIX WINEDEBUG=-all
# Wine's .NET and HTML engines are not installed, and the prefix is not to ask for them; the
# Start-menu entries an installer makes stay in the prefix, out of the host's menus.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
if [[ ! -x $wine ]]; then
  wine=$(command -v wine64 || true)
fi
if [[ -z "$wine" ]]; then
  echo "wine-run.sh: wine64 is not installed" >&2
  exit 2
fi
export WINELOADER=$wine
wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=wineserver

case "${1:-}" in
  --new-prefix)
    if [[ -d "$WINEPREFIX" ]]; then
      "$wineserver" -k 2>/dev/null || true
      rm -rf "$WINEPREFIX"
    fi
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$wine" wineboot --init
    "$wineserver" -w
    # The prefix stands for a Japanese Windows: the programs' window font, "ＭＳ Ｐゴシック",
    # and the system's font of menus and message boxes (Wine's is Tahoma, without Japanese) are
    # the IPA P Gothic of fonts-ipafont-gothic here, as the Linux package's fontconfig rule
    # has it there.
    fonts=$WINEPREFIX/wiiquibo-fonts.reg
    { printf '\xff\xfe'
      printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"ＭＳ Ｐゴシック"="IPAPGothic"\r\n"Tahoma"="IPAPGothic"\r\n' |
        iconv -f UTF-8 -t UTF-16LE
    } > "$fonts"
    "$wine" regedit /S "$fonts"
    "$wineserver" -w
    ;;
  --end-prefix)
    "$wineserver" -k 2>/dev/null || true
    ;;
  "")
    echo "usage: wine-run.sh PROGRAM.exe [ARG...] | --new-prefix | --end-prefix" >&2
    exit 2
    ;;
  *)
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
      echo "wine-run.sh: no Wine prefix at $WINEPREFIX (the test setup makes it)" >&2
      exit 2
    fi
    exec "$wine" "$@"
    ;;
esac
