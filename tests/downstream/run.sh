#!/usr/bin/env bash
# Installs the built library into a scratch prefix, then configures, builds
# and runs a project outside the tree against it: once through
# find_package(qorvan), once through pkg-config.
set -euo pipefail
build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$here/project" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/build" >/dev/null
LD_LIBRARY_PATH="$work/prefix/lib" "$work/build/downstream"
if command -v pkg-config >/dev/null; then
  flags=$(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs qorvan)
  # shellcheck disable=SC2086
  c++ "$here/project/main.cpp" $flags -o "$work/downstream-pc"
  LD_LIBRARY_PATH="$work/prefix/lib" "$work/downstream-pc"
fi
