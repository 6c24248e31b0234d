#!/usr/bin/env bash
# check_crash.sh <want> <program> <emulator> [emulator args...]: the program
# printed its line and then died of a trap; the emulator must end with a
# failure status, so a crashing test fails. <want> is "wine": Wine exits
# with the exception (STATUS_ILLEGAL_INSTRUCTION 0xC000001D, whose low byte
# 0x1D = 29 is what a Linux exit status keeps); "signal": qemu-user dies of
# the target's signal, as a native program would (status 128 + signal).
set -uo pipefail
want=$1
prog=$2
shift 2
out=$("$@" "$prog" 2>/dev/null | tr -d '\r')
status=${PIPESTATUS[0]}
echo "output: $out"
echo "exit status: $status"
[ "$out" = "before the trap" ] || exit 1
case "$want" in
  wine) [ "$status" -eq 29 ] ;;
  signal) [ "$status" -gt 128 ] ;;
  *) echo "unknown expectation $want"; exit 1 ;;
esac
