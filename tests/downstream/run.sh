#!/usr/bin/env bash
# Installs the built library into a scratch prefix, then configures, builds
# and runs a project outside the tree against it: once through
# find_package(qorvan), once through pkg-config (the prefix moved elsewhere
# first), with no LD_LIBRARY_PATH.
#
# For a cross build (QORVAN_DOWNSTREAM_TOOLCHAIN: the toolchain file,
# QORVAN_DOWNSTREAM_EMULATOR: how to run its programs) the prefix is the
# CPack .zip archive, unpacked: the project is cross-built against it with
# find_package(qorvan) and run beside the archive's DLLs. pkg-config is used
# for native builds only. QORVAN_DOWNSTREAM_CXX and QORVAN_DOWNSTREAM_CXX_FLAGS
# select the compiler of a native build (e.g. clang++ -stdlib=libc++), and
# QORVAN_DOWNSTREAM_RUNNER what runs its programs (an emulator, for another
# Linux such as ARM64).
set -euo pipefail
build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
toolchain=${QORVAN_DOWNSTREAM_TOOLCHAIN:-}
emulator=${QORVAN_DOWNSTREAM_EMULATOR:-}
cxx=${QORVAN_DOWNSTREAM_CXX:-c++}
cxxflags=${QORVAN_DOWNSTREAM_CXX_FLAGS:-}
runner=${QORVAN_DOWNSTREAM_RUNNER:-}
rm -rf "$work"
mkdir -p "$work"
if [ -n "$toolchain" ]; then
  (cd "$work" && cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
  zip=$(ls "$work"/package/*.zip)
  mkdir -p "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  prefix=$(ls -d "$work"/unpacked/*/)
  prefix=${prefix%/}
  for f in bin/qorvan.dll bin/tavrin.dll bin/libstdc++-6.dll lib/libqorvan.dll.a LICENSE \
           lib/libtavrin.dll.a include/qorvan/CADUtils.hpp include/qorvan/export.h \
           lib/cmake/qorvan/qorvanConfig.cmake lib/cmake/qorvan/qorvanTargets.cmake; do
    [ -f "$prefix/$f" ] || { echo "FAILED: $f missing from $(basename "$zip")"; exit 1; }
  done
  echo "archive: $(basename "$zip") holds the Windows prefix"
  cmake -S "$here/project" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/build" >/dev/null
  # The program finds qorvan.dll, tavrin.dll and the C++ runtime in the
  # archive's bin/ (Wine's PATH for DLLs).
  WINEPATH="$(printf 'Z:%s' "$prefix/bin" | tr / '\\')" $emulator "$work/build/downstream.exe"
  exit 0
fi
# Native: nothing in the environment tells the loader where the prefix is.
unset LD_LIBRARY_PATH
cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ -f "$work/prefix/share/doc/qorvan/LICENSE" ] || { echo "FAILED: LICENSE not installed"; exit 1; }
for lib in qorvan tavrin; do
  runpath=$(readelf -d "$work/prefix/lib/lib$lib.so.1" | sed -n 's/.*Library runpath: \[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN' ] || { echo "FAILED: installed lib$lib has run path '$runpath'"; exit 1; }
done
cmake -S "$here/project" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$cxxflags" >/dev/null
cmake --build "$work/build" >/dev/null
# The program's run path names the prefix's lib/ for libqorvan only;
# libqorvan finds libtavrin through its own run path, $ORIGIN.
# shellcheck disable=SC2086
$runner "$work/build/downstream"
if command -v pkg-config >/dev/null; then
  # The prefix moved elsewhere still works: the .pc file and the run path
  # of the libraries are relative to where they lie.
  mv "$work/prefix" "$work/moved"
  flags=$(PKG_CONFIG_PATH="$work/moved/lib/pkgconfig" pkg-config --cflags --libs qorvan)
  case " $flags " in
    *" -std="*) echo "FAILED: pkg-config flags '$flags' set the language version"; exit 1 ;;
  esac
  # The caller chooses the language version; C++20 or later.
  # shellcheck disable=SC2086
  "$cxx" -std=c++20 $cxxflags "$here/project/main.cpp" $flags \
    -Wl,-rpath,"$work/moved/lib" -o "$work/downstream-pc"
  # shellcheck disable=SC2086
  $runner "$work/downstream-pc"
fi
