#!/usr/bin/env bash
# Runs a command with a wine prefix of its own (WINEPREFIX, a fresh
# temporary directory), then ends that prefix's wine server and removes it:
# tests run in parallel, and other wine programs may be running.
#   in_wine_prefix.sh COMMAND [ARGUMENTS...]
set -u
command -v wine >/dev/null || { echo "skipped: wine is not installed"; exit 77; }
WINEPREFIX=$(mktemp -d /tmp/kestrl-wine-XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# The prefix is made once, before the command's first program starts; its
# server and services then run until the end.
wineboot -i > /dev/null 2>&1
wineserver -p
wine cmd /c exit > /dev/null 2>&1
"$@"
