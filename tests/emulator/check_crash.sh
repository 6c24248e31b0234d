#!/usr/bin/env bash
# check_crash.sh <emulator> <program>: the program printed its line and then
# died of an illegal instruction; the emulator must exit with that exception
# (STATUS_ILLEGAL_INSTRUCTION 0xC000001D, whose low byte 0x1D = 29 is what a
# Linux exit status keeps), so a crashing test fails.
set -uo pipefail
out=$("$1" "$2" 2>/dev/null | tr -d '\r')
status=${PIPESTATUS[0]}
echo "output: $out"
echo "exit status: $status"
[ "$out" = "before the trap" ] && [ "$status" -eq 29 ]
