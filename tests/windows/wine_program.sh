#!/usr/bin/env bash
# Runs one Windows program under wine, in the caller's wine prefix
# (WINEPREFIX: see in_wine_prefix.sh): a 64-bit one with wine64, a 32-bit one
# with 32-bit wine. faketime's preload is kept from it: 32-bit wine hangs
# under it, and 64-bit wine after some runs.
#   wine_program.sh PROGRAM.exe [ARGUMENTS...]
set -u
header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
machine=$(od -An -tx1 -j$((header + 4)) -N2 "$1" | tr -d ' ')
loader=wine
[ "$machine" = 6486 ] && loader=/usr/lib/wine/wine64
exec env -u LD_PRELOAD -u FAKETIME "$loader" "$@"
