# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (POSIX threads
# variant, which std::thread and std::mutex need). Programs are run under
# wine64 through cmake/wine-run.sh, so CTest and test discovery work as on
# Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_qorvan_mingw x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_qorvan_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_qorvan_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_qorvan_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_qorvan_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages also from the host's paths, so that a Windows prefix given in
# CMAKE_PREFIX_PATH (an unpacked qorvan archive) is found as it is.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
