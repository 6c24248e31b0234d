#!/usr/bin/env bash
# limit_memory.sh <KiB> <command...>: runs the command with its address
# space limited to <KiB>, so that a request a real machine refuses fails
# under an emulator too.
set -euo pipefail
ulimit -v "$1"
shift
exec "$@"
