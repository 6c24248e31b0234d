#!/usr/bin/env bash
# Builds qorvan inside another project, as a subproject, and runs what that
# project made, with no LD_LIBRARY_PATH.
#   run.sh subproject <qorvan-source> <work-dir>
#     add_subdirectory, shared libraries: the project builds and installs its
#     own library linking qorvan, exported with qorvan's targets; a second
#     project uses the installed library through find_package.
#   run.sh fetchcontent <qorvan-source> <work-dir>
#     FetchContent_MakeAvailable with BUILD_SHARED_LIBS=OFF: a program linked
#     with the static libraries runs the module entry points and a few
#     classes; the static package it installs is found with find_package by
#     tests/downstream/project, and through pkg-config.
# QORVAN_DOWNSTREAM_CXX and QORVAN_DOWNSTREAM_CXX_FLAGS select the compiler.
# The library is built unoptimised, without debug information: only how it
# is taken in is under test here.
set -euo pipefail
mode=$1
src=$(cd "$2" && pwd)
work=$3
here=$(cd "$(dirname "$0")" && pwd)
cxx=${QORVAN_DOWNSTREAM_CXX:-c++}
cxxflags=${QORVAN_DOWNSTREAM_CXX_FLAGS:-}
unset LD_LIBRARY_PATH CMAKE_PREFIX_PATH
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
rm -rf "$work"
mkdir -p "$work"
# configure <source> <build> <cmake args>...
configure() {
  local s=$1 b=$2
  shift 2
  cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$cxxflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$cxxflags" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    "$@" >"$work/log" 2>&1 || { cat "$work/log"; echo "FAILED: configure $s"; exit 1; }
}
build() {
  cmake --build "$1" >"$work/log" 2>&1 || { cat "$work/log"; echo "FAILED: build $1"; exit 1; }
}
case "$mode" in
  subproject)
    configure "$here/subproject" "$work/build" -DQORVAN_SOURCE_DIR="$src"
    build "$work/build"
    "$work/build/tavrin"
    # The project's own package, not qorvan's.
    grep -q 'set(CPACK_PACKAGE_NAME "cadtools")' "$work/build/CPackConfig.cmake" ||
      { echo "FAILED: the project's CPack package is not named cadtools"; exit 1; }
    cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
    for f in lib/libcadtools.so lib/libqorvan.so.1 lib/libtavrin.so.1 bin/tavrin \
             lib/cmake/cadtools/cadtoolsTargets.cmake lib/cmake/qorvan/qorvanTargets.cmake \
             include/qorvan/Package.hpp share/doc/qorvan/LICENSE; do
      [ -e "$work/prefix/$f" ] || { echo "FAILED: $f not installed"; exit 1; }
    done
    "$work/prefix/bin/tavrin"
    configure "$here/user" "$work/user" -DCMAKE_PREFIX_PATH="$work/prefix"
    build "$work/user"
    "$work/user/cadtools_user"
    ;;
  fetchcontent)
    configure "$here/fetchcontent" "$work/build" -DFETCHCONTENT_SOURCE_DIR_QORVAN="$src" \
      -DFETCHCONTENT_FULLY_DISCONNECTED=ON
    build "$work/build"
    "$work/build/static_host"
    cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
    for f in lib/libqorvan.a lib/libtavrin.a bin/static_host; do
      [ -e "$work/prefix/$f" ] || { echo "FAILED: $f not installed"; exit 1; }
    done
    if ls "$work/prefix"/lib/*.so* >/dev/null 2>&1; then
      echo "FAILED: the static build installed shared libraries"; exit 1
    fi
    "$work/prefix/bin/static_host"
    configure "$src/tests/downstream/project" "$work/downstream" -DCMAKE_PREFIX_PATH="$work/prefix"
    build "$work/downstream"
    if readelf -d "$work/downstream/downstream" | grep -q 'NEEDED.*\(qorvan\|tavrin\)'; then
      echo "FAILED: the find_package program needs a shared qorvan"; exit 1
    fi
    "$work/downstream/downstream"
    if command -v pkg-config >/dev/null; then
      flags=$(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --static --cflags --libs qorvan)
      case " $flags " in
        *" -DQORVAN_STATIC_DEFINE "*) ;;
        *) echo "FAILED: static pkg-config flags '$flags' lack the static define"; exit 1 ;;
      esac
      # shellcheck disable=SC2086
      "$cxx" -std=c++20 $cxxflags "$src/tests/downstream/project/main.cpp" $flags \
        -o "$work/downstream-pc"
      "$work/downstream-pc"
    fi
    ;;
  *) echo "usage: run.sh subproject|fetchcontent <qorvan-source> <work-dir>"; exit 2 ;;
esac
echo "consumer $mode: ok"
