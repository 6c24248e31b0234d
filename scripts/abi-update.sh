#!/usr/bin/env bash
# Rewrites the ABI baseline in abi/ from the current sources: one record per
# library, named after its SONAME (abi/libqorvan.so.1.abi, ...). Run it for
# a release that changes the interface on purpose (and bumps the SONAME,
# see the README), then commit abi/. The result depends only on the sources
# and the compiler, so running it twice gives the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/abi-lib.sh
abi_prepare
rm -f abi/*.abi
for lib in $abi_libs; do
  soname=$(abi_soname "$lib")
  abi_dump "$lib" "abi/$soname.abi"
  echo "abi/$soname.abi: $(grep -c '<elf-symbol ' "abi/$soname.abi") exported symbols"
done
