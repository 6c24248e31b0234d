#!/usr/bin/env bash
# Drives qorvan_cycles with bad inputs and arguments: each must exit with
# status 2, print nothing on standard output and name its cause on standard
# error. Then good inputs: status 0, the count on standard output, nothing
# on standard error. Usage: check_inputs.sh PROGRAM SOURCE_DIR [RUNNER...]
# (RUNNER: the emulator of a cross build). QORVAN_CYCLES_WINDOWS=1: a
# Windows program, which takes Windows forms of the POSIX-only cases.
set -uo pipefail
prog=$1
src=$2
runner=("${@:3}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Files for the cases below.
printf '10x\n' >"$work/count_suffix.txt"
printf '0x1\n' >"$work/count_hex.txt"
printf '+5\n' >"$work/count_plus.txt"
printf -- '-5\n' >"$work/count_minus.txt"
printf '100000001\n' >"$work/count_big.txt"
printf '99999999999999999999\n' >"$work/count_huge.txt"
printf '3\n0 1\n1 2x\n' >"$work/id_suffix.txt"
printf '3\n0 1\n1 4294967296\n' >"$work/id_huge.txt"
printf '3\n0 1\n1\n' >"$work/odd_ids.txt"
printf '# only a comment\n\n' >"$work/no_count.txt"
: >"$work/empty.txt"
{ printf '3\n'; head -c 5000 /dev/zero | tr '\0' ' '; printf '0 1\n'; } >"$work/long_line.txt"
{ printf '3\n'; head -c 70000 /dev/zero | tr '\0' ' '; printf '0 1\n'; } >"$work/long_across_blocks.txt"
printf '3\n0 1\x00\n' >"$work/nul_byte.txt"
mkdir "$work/dir"

# args (one string, split on '|') | text standard error must contain
cases=("$work/dir|$work/dir: not a regular file")
if [ "${QORVAN_CYCLES_WINDOWS:-0}" != 1 ]; then
  mkfifo "$work/fifo"
  ln -s /dev/zero "$work/link_to_zero"
  cases+=(
    "/dev/zero|/dev/zero: not a regular file"
    "$work/fifo|$work/fifo: not a regular file"
    "$work/link_to_zero|not a regular file"
  )
else
  # Windows has no FIFOs or symbolic links to devices that a program can
  # name by path; its device is a reserved name.
  echo "skipped on Windows: FIFO and link to a device (no Windows form)"
  cases+=("NUL|NUL: not a regular file")
fi
cases+=(
  "$work/missing.txt|missing.txt: cannot open: No such file or directory"
  "$work/long_line.txt|line 2: line too long (over 4096 bytes)"
  "$work/long_across_blocks.txt|line 2: line too long (over 4096 bytes)"
  "$work/nul_byte.txt|line 2: not a whole number: '1?'"
  "$work/count_suffix.txt|line 1: not a whole number: '10x'"
  "$work/count_hex.txt|line 1: not a whole number: '0x1'"
  "$work/count_plus.txt|line 1: not a whole number: '+5'"
  "$work/count_minus.txt|line 1: number out of range: '-5' (a vertex count is 0 to 100000000)"
  "$work/count_big.txt|line 1: number out of range: '100000001'"
  "$work/count_huge.txt|line 1: number out of range: '99999999999999999999'"
  "$work/id_suffix.txt|line 3: not a whole number: '2x'"
  "$work/id_huge.txt|line 3: number out of range: '4294967296' (a vertex id is a 32-bit integer)"
  "$work/odd_ids.txt|the last edge needs a second vertex id"
  "$work/no_count.txt|expected a vertex count, found none"
  "$work/empty.txt|expected a vertex count, found none"
  "$src/bad_edge.txt|error: Add Edge out of range"
  "--random|10x|5|1|--random N: not a whole number: '10x'"
  "--random|0x1|5|1|--random N: not a whole number: '0x1'"
  "--random|0|5|1|--random N: number out of range: '0' (1 to 100000000)"
  "--random|100000001|5|1|--random N: number out of range: '100000001'"
  "--random|5|100000001|1|--random E: number out of range: '100000001' (0 to 100000000)"
  "--random|5|-1|1|--random E: number out of range: '-1'"
  "--random|5|5x|1|--random E: not a whole number: '5x'"
  "--random|5|5|-1|--random SEED: negative seed: '-1'"
  "--random|5|5|-99999999999999999999|--random SEED: negative seed"
  "--random|5|5|4294967296|--random SEED: number out of range: '4294967296' (0 to 4294967295)"
  "--random|5|5|+1|--random SEED: not a whole number: '+1'"
  "--random|5|5| 1|--random SEED: not a whole number: ' 1'"
  "--random|5|5||--random SEED: not a whole number: ''"
  "--random|5|5|usage:"
  "--bogus|usage:"
  "$src/sample.txt|--list|extra|usage:"
)
# Runs the program on one row: fields split on '|', all but the last are
# the arguments, the last is the text to look for (in $want); sets $rc and
# leaves the program's output in $work/out and $work/err.
run_row() {
  IFS='|' read -r -a fields <<<"$1"
  want=${fields[-1]}
  unset 'fields[-1]'
  timeout 60 "${runner[@]}" "$prog" "${fields[@]}" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
}

for row in "${cases[@]}"; do
  run_row "$row"
  problem=""
  [ "$rc" -eq 2 ] || problem="exit status $rc, not 2"
  [ -s "$work/out" ] && problem="$problem; output on standard output"
  grep -qF -- "$want" "$work/err" || problem="$problem; standard error lacks \"$want\""
  if [ -n "$problem" ]; then
    echo "FAILED: ${fields[*]}: $problem"
    sed 's/^/  stderr: /' "$work/err"
    failures=$((failures + 1))
  fi
done

# Good inputs: args | standard output must contain
printf '3\r\n0 1\r\n1 0 # a comment\r\n' >"$work/crlf.txt"
# Many short lines: some of them straddle the reader's 64 KiB blocks; the
# last line has no line end.
{ printf '3\n'; for _ in $(seq 12000); do printf '0 1\n1 2\n'; done; printf '2 0'; } >"$work/blocks.txt"
good=(
  "$src/sample.txt|cycles: 21"
  "$work/crlf.txt|cycles: 1"
  "$work/blocks.txt|cycles: 1"
  "--random|6|20|4294967295|cycles: "
  "--random|1|0|0|cycles: 0"
)
for row in "${good[@]}"; do
  run_row "$row"
  if [ "$rc" -ne 0 ] || [ -s "$work/err" ] || ! grep -qF -- "$want" "$work/out"; then
    echo "FAILED: ${fields[*]}: exit status $rc, expected \"$want\""
    sed 's/^/  stdout: /' "$work/out"
    sed 's/^/  stderr: /' "$work/err"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "cycles inputs: $failures FAILED"
  exit 1
fi
echo "cycles inputs: ok (${#cases[@]} rejected, ${#good[@]} accepted)"
