# Compiles for 64-bit Windows in MSVC mode (the MSVC C++ ABI, MSVC's name
# mangling and export directives) with Debian's clang-cl, so that the library
# is checked as an MSVC build would see it. There are no MSVC runtime
# libraries here, so nothing can be linked or run: only the library's objects
# and headers are compiled (scripts/msvc-check.sh). The C runtime and Windows
# headers come from Wine (libwine-dev), the standard library's from libc++
# (without the vcruntime headers, which MSVC would supply), what Wine's
# headers lack from cmake/msvc-shim/crt/, and cmake/msvc-shim/absent/ hides
# the Itanium ABI header that libc++'s directory holds and MSVC has not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER clang-cl-14)
set(CMAKE_CXX_COMPILER clang-cl-14)
set(CMAKE_LINKER lld-link)
set(CMAKE_AR llvm-lib)
set(CMAKE_MT llvm-mt)
set(CMAKE_RC_COMPILER llvm-rc)
# Test compilations stop at a static library: nothing can be linked.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(_qorvan_msvc_includes
  ${CMAKE_CURRENT_LIST_DIR}/msvc-shim/absent
  /usr/lib/llvm-14/include/c++/v1
  ${CMAKE_CURRENT_LIST_DIR}/msvc-shim/crt
  /usr/include/wine/wine/msvcrt
  /usr/include/wine/wine/windows)
# WINE_UNICODE_NATIVE: WCHAR is wchar_t, 16 bits in MSVC mode, as in MSVC.
set(_qorvan_msvc_flags "--target=x86_64-pc-windows-msvc -fms-compatibility-version=19.30 -D_LIBCPP_NO_VCRUNTIME -DWINE_UNICODE_NATIVE")
foreach(_dir ${_qorvan_msvc_includes})
  string(APPEND _qorvan_msvc_flags " /imsvc ${_dir}")
endforeach()
set(CMAKE_C_FLAGS_INIT "${_qorvan_msvc_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_qorvan_msvc_flags}")
# QORVAN_MSVC_PRELUDE: a header forced in front of every source of a
# Release build (the second pass of scripts/msvc-check.sh); not in the flags
# CMake identifies the compiler with, which must still see clang-cl.
if(QORVAN_MSVC_PRELUDE)
  set(CMAKE_CXX_FLAGS_RELEASE_INIT "/O2 /Ob2 /DNDEBUG /FI${QORVAN_MSVC_PRELUDE}")
endif()
