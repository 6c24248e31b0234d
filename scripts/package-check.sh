#!/usr/bin/env bash
# Builds the Debian packages of a configured and built tree with CPack,
# checks their control fields and contents, unpacks them into a scratch root
# with dpkg-deb -x, and builds and runs tests/downstream against that root
# with no LD_LIBRARY_PATH: through find_package(qorvan) with no prefix given
# (the root stands in for the system, so only its standard locations are
# searched) and through pkg-config. Prints one "ok:"/"FAILED:" line per check and fails if any
# check failed.
#   bash scripts/package-check.sh [build-dir]      (default build/default)
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
src=$PWD
bash scripts/setup.sh dpkg-dev file binutils >/dev/null
if [ $# -eq 0 ]; then
  # The default build, the one the test command has already built.
  cmake --preset default >/dev/null && cmake --build --preset default -j "$jobs" >/dev/null || exit 1
fi
build=$(cd "${1:-build/default}" && pwd)
out=$build/package
work=$build/package-check
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
major=${version%%.*}
arch=$(dpkg --print-architecture)
run_deb=$out/libqorvan${major}_${version}_${arch}.deb
dev_deb=$out/libqorvan-dev_${version}_${arch}.deb
failed=0

ok() { echo "ok: $1"; }
bad() { echo "FAILED: $1"; failed=$((failed + 1)); }
# field <deb> <name>: one control field of a package.
field() { dpkg-deb -f "$1" "$2"; }
# expect <what> <actual> <wanted>
expect() {
  if [ "$2" = "$3" ]; then return 0; fi
  echo "  $1: '$2', expected '$3'"
  return 1
}

rm -rf "$out" "$work"
mkdir -p "$work"
if (cd "$build" && cpack -G DEB -B "$out" >"$work/cpack.log" 2>&1) &&
   [ -f "$run_deb" ] && [ -f "$dev_deb" ]; then
  ok "cpack made $(basename "$run_deb") and $(basename "$dev_deb")"
else
  cat "$work/cpack.log"
  bad "cpack did not make $(basename "$run_deb") and $(basename "$dev_deb")"
  echo "package checks: $failed failed"
  exit 1
fi

# Control fields. Depends of the runtime package comes from dpkg-shlibdeps,
# so it must name the C and C++ runtimes with versions, and nothing that
# the package itself provides.
fields_ok=1
expect "runtime Package" "$(field "$run_deb" Package)" "libqorvan${major}" || fields_ok=0
expect "dev Package" "$(field "$dev_deb" Package)" "libqorvan-dev" || fields_ok=0
for deb in "$run_deb" "$dev_deb"; do
  expect "$(basename "$deb") Version" "$(field "$deb" Version)" "$version" || fields_ok=0
  expect "$(basename "$deb") Architecture" "$(field "$deb" Architecture)" "$arch" || fields_ok=0
  [ -n "$(field "$deb" Maintainer)" ] || { echo "  no Maintainer"; fields_ok=0; }
  [ -n "$(field "$deb" Description)" ] || { echo "  no Description"; fields_ok=0; }
done
expect "runtime Section" "$(field "$run_deb" Section)" "libs" || fields_ok=0
expect "dev Section" "$(field "$dev_deb" Section)" "libdevel" || fields_ok=0
expect "dev Depends" "$(field "$dev_deb" Depends)" "libqorvan${major} (= ${version})" || fields_ok=0
depends=$(field "$run_deb" Depends)
for lib in libc6 libstdc++6 libgcc-s1; do
  if ! grep -Eq "(^|, )${lib//+/\\+} \(>= [0-9][^)]*\)(,|$)" <<<"$depends"; then
    echo "  runtime Depends '$depends' lacks a versioned $lib"
    fields_ok=0
  fi
done
if grep -q 'qorvan\|tavrin' <<<"$depends"; then
  echo "  runtime Depends '$depends' names the package's own libraries"
  fields_ok=0
fi
dpkg-deb -e "$run_deb" "$work/control"
expect "shlibs" "$(cat "$work/control/shlibs" 2>/dev/null)" \
  "libqorvan ${major} libqorvan${major} (>= ${version})
libtavrin ${major} libqorvan${major} (>= ${version})" || fields_ok=0
if [ "$fields_ok" = 1 ]; then ok "control fields (runtime Depends: $depends)"; else bad "control fields"; fi

# Contents: the runtime package holds the versioned libraries, their SONAME
# links and its copyright file only; the development package everything
# else, and its own copyright file.
list() { dpkg-deb -c "$1" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}' | grep -v '/$' | sort; }
contents_ok=1
expect "runtime contents" "$(list "$run_deb")" \
"./usr/lib/libqorvan.so.${major} -> libqorvan.so.${version}
./usr/lib/libqorvan.so.${version}
./usr/lib/libtavrin.so.${major} -> libtavrin.so.${version}
./usr/lib/libtavrin.so.${version}
./usr/share/doc/libqorvan${major}/copyright" || contents_ok=0
dev_list=$(list "$dev_deb")
for want in "./usr/lib/libqorvan.so -> libqorvan.so.${major}" \
            "./usr/lib/libtavrin.so -> libtavrin.so.${major}" \
            ./usr/lib/cmake/qorvan/qorvanConfig.cmake \
            ./usr/lib/cmake/qorvan/qorvanConfigVersion.cmake \
            ./usr/lib/cmake/qorvan/qorvanTargets.cmake \
            ./usr/lib/pkgconfig/qorvan.pc \
            ./usr/include/qorvan/export.h ./usr/include/qorvan/tavrin/export.h \
            ./usr/include/qorvan/Package.hpp ./usr/include/qorvan/CADUtils.hpp \
            ./usr/share/doc/libqorvan-dev/copyright; do
  grep -qxF "$want" <<<"$dev_list" || { echo "  dev package lacks $want"; contents_ok=0; }
done
# Every public header of the source tree is in the development package.
while read -r h; do
  grep -qxF "./usr/$h" <<<"$dev_list" || { echo "  dev package lacks /usr/$h"; contents_ok=0; }
done < <(cd "$src" && find include -name '*.hpp' | sort)
expected_dev='^./usr/include/\|^./usr/lib/cmake/qorvan/\|^./usr/lib/pkgconfig/\|^./usr/lib/lib[a-z]*\.so -> \|^./usr/share/doc/libqorvan-dev/copyright$'
if grep -v "$expected_dev" <<<"$dev_list" | grep -q .; then
  echo "  dev package holds unexpected files:"
  grep -v "$expected_dev" <<<"$dev_list" | sed 's/^/    /'
  contents_ok=0
fi
if [ "$contents_ok" = 1 ]; then ok "package contents"; else bad "package contents"; fi

# The unpacked libraries: SONAME, no run path into the build tree, stripped
# (the debug information is in the -dbgsym package).
root=$work/root
dpkg-deb -x "$run_deb" "$root"
dpkg-deb -x "$dev_deb" "$root"
libs_ok=1
for lib in qorvan tavrin; do
  so=$root/usr/lib/lib$lib.so.$version
  dyn=$(readelf -d "$so")
  grep -q "Library soname: \[lib$lib.so.$major\]" <<<"$dyn" || { echo "  lib$lib: wrong SONAME"; libs_ok=0; }
  if grep -q 'RUNPATH\|RPATH' <<<"$dyn"; then echo "  lib$lib: has a run path"; libs_ok=0; fi
  if readelf -S "$so" | grep -q '\.debug_info'; then echo "  lib$lib: not stripped"; libs_ok=0; fi
done
grep -q 'NEEDED.*\[libtavrin.so.'"$major"'\]' <<<"$(readelf -d "$root/usr/lib/libqorvan.so.$version")" ||
  { echo "  libqorvan does not need libtavrin.so.$major"; libs_ok=0; }
if [ "$libs_ok" = 1 ]; then ok "unpacked libraries (SONAME, no run path, stripped)"; else bad "unpacked libraries"; fi

# The copyright files: Debian's machine-readable format, the MIT (Expat)
# licence with the text of LICENSE, the same in both packages.
copyright_ok=1
for pkg in "libqorvan${major}" libqorvan-dev; do
  c=$root/usr/share/doc/$pkg/copyright
  if [ ! -f "$c" ]; then echo "  $pkg: no copyright file"; copyright_ok=0; continue; fi
  head -1 "$c" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    { echo "  $pkg: copyright lacks the Format line"; copyright_ok=0; }
  grep -qxF 'Copyright: the qorvan authors' "$c" && grep -qxF 'License: Expat' "$c" ||
    { echo "  $pkg: copyright lacks the Copyright or License field"; copyright_ok=0; }
  # The licence text, one blank per line and "." for an empty line.
  licence=$(sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | sed 's/^$/./; s/^/ /')
  [ "$(sed -n '/^ Permission/,$p' "$c")" = "$licence" ] ||
    { echo "  $pkg: copyright does not carry the text of LICENSE"; copyright_ok=0; }
done
if [ "$copyright_ok" = 1 ]; then ok "copyright files (Expat, the text of LICENSE)"; else bad "copyright files"; fi

# apt can install both packages together: their Depends resolve on this
# system (simulated; nothing is installed).
if apt-get install -s -o Debug::NoLocking=1 "$run_deb" "$dev_deb" >"$work/apt.log" 2>&1 &&
   grep -q "^Inst libqorvan${major} " "$work/apt.log" && grep -q '^Inst libqorvan-dev ' "$work/apt.log"; then
  ok "apt-get install (simulated) resolves the Depends"
else
  cat "$work/apt.log"
  bad "apt-get install (simulated)"
fi

# Downstream through find_package(qorvan) with no prefix: the scratch root
# replaces the system root for package searches, so the package is found
# only if it lies in a standard location under /usr. The programs run with
# no LD_LIBRARY_PATH: the root's /usr/lib stands in for the directory the
# loader searches by default, given to the program as an old-style DT_RPATH
# (which, unlike RUNPATH, also serves libqorvan's own need of libtavrin, as
# the default directories do for the installed package).
unset CMAKE_PREFIX_PATH LD_LIBRARY_PATH
as_system="-Wl,--disable-new-dtags,-rpath,$root/usr/lib"
if cmake -S "$src/tests/downstream/project" -B "$work/cmake-build" \
     -DCMAKE_BUILD_TYPE=Release \
     -DCMAKE_FIND_ROOT_PATH="$root" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
     -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_SKIP_BUILD_RPATH=ON \
     -DCMAKE_EXE_LINKER_FLAGS="$as_system" >"$work/cmake.log" 2>&1 &&
   found=$(sed -n 's/^qorvan_DIR:PATH=//p' "$work/cmake-build/CMakeCache.txt") &&
   expect "qorvan_DIR" "$found" "$root/usr/lib/cmake/qorvan" &&
   cmake --build "$work/cmake-build" >>"$work/cmake.log" 2>&1 &&
   deps=$(ldd "$work/cmake-build/downstream") &&
   grep -q "libqorvan.so.$major => $root/usr/lib/" <<<"$deps" &&
   grep -q "libtavrin.so.$major => $root/usr/lib/" <<<"$deps" &&
   "$work/cmake-build/downstream"; then
  ok "downstream find_package(qorvan) against the unpacked package"
else
  cat "$work/cmake.log"
  bad "downstream find_package(qorvan) against the unpacked package"
fi

# Downstream through pkg-config, searching only the unpacked tree. The
# flags leave the language version to the caller.
if command -v pkg-config >/dev/null &&
   flags=$(PKG_CONFIG_LIBDIR="$root/usr/lib/pkgconfig" PKG_CONFIG_PATH="" pkg-config --cflags --libs qorvan) &&
   { ! grep -q -- '-std=' <<<"$flags" || { echo "  pkg-config flags '$flags' set the language version"; false; }; } &&
   # shellcheck disable=SC2086
   c++ -std=c++20 "$src/tests/downstream/project/main.cpp" $flags $as_system -o "$work/downstream-pc" &&
   "$work/downstream-pc"; then
  ok "downstream pkg-config against the unpacked package ($flags)"
else
  bad "downstream pkg-config against the unpacked package"
fi

echo "package checks: $failed failed"
[ "$failed" -eq 0 ]
