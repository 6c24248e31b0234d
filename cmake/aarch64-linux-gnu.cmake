# Cross-compiles for 64-bit ARM Linux with Debian's aarch64-linux-gnu
# toolchain. Programs run under qemu-aarch64 (user mode) with the target's
# libraries from /usr/aarch64-linux-gnu, so CTest and test discovery work as
# on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(_qorvan_triple aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${_qorvan_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_qorvan_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${_qorvan_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${_qorvan_triple})
