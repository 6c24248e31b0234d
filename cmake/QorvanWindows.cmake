# Windows (MinGW-w64) specifics.
#
# The C++ runtime reaches the programs as DLLs: libstdc++, libgcc and
# winpthread are copied beside every program and DLL of the build (all land
# in <build>/bin) and installed into <prefix>/bin. qorvan.dll, tavrin.dll
# and the host then share one C++ runtime, so std::string, std::function and
# exceptions cross the module boundaries as they do on Linux; a static
# runtime would give each module its own copy of the standard library.

if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endif()
if(NOT CMAKE_LIBRARY_OUTPUT_DIRECTORY)
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endif()

set(QORVAN_RUNTIME_DLLS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    # Where the compiler keeps it (Debian's cross compiler), else beside the
    # compiler itself (a native MinGW-w64 installation such as MSYS2's).
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
      OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
      get_filename_component(_compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
      set(_path "${_compiler_dir}/${_dll}")
    endif()
    if(NOT EXISTS "${_path}")
      message(FATAL_ERROR "C++ runtime DLL ${_dll} not found by ${CMAKE_CXX_COMPILER}")
    endif()
    get_filename_component(_path "${_path}" REALPATH)
    list(APPEND QORVAN_RUNTIME_DLLS "${_path}")
  endforeach()
  file(COPY ${QORVAN_RUNTIME_DLLS} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endif()

# Installs the runtime DLLs beside qorvan.dll.
function(qorvan_install_windows_runtime)
  if(QORVAN_RUNTIME_DLLS)
    install(FILES ${QORVAN_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR}
      COMPONENT Runtime)
  endif()
endfunction()

# qorvan.dll and tavrin.dll, the names Windows hosts load, with the import
# libraries libqorvan.dll.a and libtavrin.dll.a beside them in lib/.
function(qorvan_windows_names)
  set_target_properties(${ARGN} PROPERTIES PREFIX "")
endfunction()
