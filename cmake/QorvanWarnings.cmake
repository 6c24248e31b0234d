# Compile options by front end: GCC-style (GCC, Clang) or MSVC-style (MSVC,
# and clang-cl, for which CMake sets MSVC too and reports the compiler as
# Clang).
if(MSVC)
  set(QORVAN_MSVC_FRONTEND ON)
else()
  set(QORVAN_MSVC_FRONTEND OFF)
endif()

# Strict warnings for the project's own targets.
function(qorvan_warnings target)
  if(QORVAN_MSVC_FRONTEND)
    # C4251/C4275 (a member or base of an exported class is a standard
    # library type without dllexport) are by design: the DLL and its hosts
    # share one C++ runtime DLL, as the MinGW build does.
    target_compile_options(${target} PRIVATE /W4 /wd4251 /wd4275)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # clang-cl's /W4 is -Wall -Wextra; the rest of the GCC-style set.
      target_compile_options(${target} PRIVATE
        -Wconversion -Wsign-conversion -Wshadow -Wnon-virtual-dtor
        -Wold-style-cast -Woverloaded-virtual)
    endif()
    if(QORVAN_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
    return()
  endif()
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
  if(QORVAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Options for every target built by an MSVC-style front end: standard C++
# (two-phase lookup, the true __cplusplus), UTF-8 sources and strings, C++
# exceptions, and floating point that keeps every double result bit-exact:
# /fp:precise evaluates each operation in double as written, and clang-cl,
# which under /fp:precise would still fuse a*b+c on a target with FMA, is
# told not to contract at all (MSVC contracts only under /fp:fast, or
# /fp:contract, neither of which is given).
macro(qorvan_msvc_options)
  add_compile_options(/permissive- /Zc:__cplusplus /utf-8 /EHsc /fp:precise)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(/clang:-ffp-contract=off)
  endif()
endmacro()

# Debug information names files relative to the source tree, so that the
# libraries, and the ABI record in abi/ made from them, do not depend on
# where the tree lies (as in Debian's reproducible builds). MSVC itself has
# no documented option for it.
function(qorvan_debug_prefix_map)
  if(NOT QORVAN_MSVC_FRONTEND)
    set(_map -fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(_map /clang:-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
  else()
    return()
  endif()
  foreach(_target ${ARGN})
    target_compile_options(${_target} PRIVATE ${_map})
  endforeach()
endfunction()
