#!/usr/bin/env bash
# Starts one test binary in a clean home: wipes the previous run's files and makes the
# runtime directory private, as the desktop session would.
set -eu
home=$1; shift
rm -rf "$home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime"
chmod 0700 "$home/runtime"
exec "$@"
