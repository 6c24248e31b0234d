# Shared by abi-check.sh and abi-update.sh (sourced, run from the top of
# the tree). The binary interface is recorded from the default build
# (RelWithDebInfo: the flags the Debian packages ship, with the debug
# information abidw reads), with only the installed public headers counted
# as public, and without paths, so that the record depends on the sources
# and the compiler, not on where the tree lies.

. scripts/jobs.sh
abi_build=build/default
abi_libs="qorvan tavrin"

# abi_prepare: builds the two libraries and installs the public headers
# into $abi_build/abi/headers.
abi_prepare() {
  bash scripts/setup.sh abigail-tools >/dev/null || return 1
  cmake --preset default >/dev/null || return 1
  cmake --build --preset default -j "$jobs" --target qorvan qorvan_tavrin >/dev/null || return 1
  rm -rf "$abi_build/abi"
  cmake --install "$abi_build" --prefix "$abi_build/abi/root" \
    --component Development >/dev/null || return 1
  mkdir -p "$abi_build/abi/dump"
}

# abi_soname <lib>: the SONAME of the built library lib<lib>.
abi_soname() {
  readelf -d "$abi_build/lib$1.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p'
}

# abi_dump <lib> <out>: the ABI record of the built library lib<lib>.
abi_dump() {
  abidw --headers-dir "$abi_build/abi/root/include" --drop-private-types \
    --suppressions abi/std.suppr \
    --no-corpus-path --no-comp-dir-path --no-show-locs --type-id-style hash \
    --out-file "$2" "$abi_build/lib$1.so.$(abi_version)"
}

abi_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$abi_build/CMakeCache.txt"
}
