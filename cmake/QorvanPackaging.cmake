# Binary packages of the installed tree, made with CPack from a configured
# build directory (`cpack -G DEB` there). Included from the install block of
# the top-level CMakeLists.txt; each platform sets its own generator below.

set(CPACK_PACKAGE_NAME qorvan)
set(CPACK_PACKAGE_VENDOR "qorvan")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(QORVAN_PACKAGE_MAINTAINER "qorvan maintainers <maintainers@qorvan.invalid>"
  CACHE STRING "Maintainer field of the binary packages")
set(CPACK_PACKAGE_CONTACT "${QORVAN_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "Shared libraries")
set(CPACK_COMPONENT_DEVELOPMENT_DISPLAY_NAME "Headers and build files")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Debian: a runtime package named after the SONAME and a development
  # package. A host that only loads the module needs libqorvan1 alone, and a
  # release with a new SONAME (libqorvan2) installs beside it, so hosts linked
  # against libqorvan.so.1 keep working until they are rebuilt.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "libqorvan${PROJECT_VERSION_MAJOR}")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "libqorvan-dev")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The first line is the synopsis; CPack indents the rest.
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
"general-purpose algorithms for CAD hosts (shared libraries)
libqorvan.so.${PROJECT_VERSION_MAJOR} and its base library libtavrin.so.${PROJECT_VERSION_MAJOR}, which CAD host
applications load as a module: tolerance-aware comparisons, exact decimal
formatting of doubles, directed graphs and strongly connected components,
knapsack solvers, size-balanced trees and a Fibonacci heap.")
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
"general-purpose algorithms for CAD hosts (development files)
Headers, the unversioned library links, the CMake package for
find_package(qorvan) and the pkg-config file, for building hosts against
libqorvan.so.${PROJECT_VERSION_MAJOR}.")
  # The libraries ship stripped; their debug information goes into
  # libqorvan${PROJECT_VERSION_MAJOR}-dbgsym, found by build id.
  set(CPACK_DEBIAN_RUNTIME_DEBUGINFO_PACKAGE ON)
  # Depends of the runtime package computed by dpkg-shlibdeps from the
  # libraries' real needs; the development package depends on the runtime
  # package of exactly this version.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  # A shlibs file and the ldconfig trigger in the runtime package, so that
  # packages built against it get a versioned dependency on libqorvan1.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  # Debian's machine-readable copyright file, made from LICENSE (Debian
  # calls the MIT licence "Expat"), goes into /usr/share/doc/<package>/ of
  # both packages; the script below puts it there and takes the installed
  # libraries' $ORIGIN run path off again (libraries in /usr/lib need none,
  # and Debian policy forbids one).
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" _licence)
  string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" _licence "${_licence}")
  string(STRIP "${_licence}" _licence)
  string(REGEX REPLACE "\n\n" "\n.\n" _licence "${_licence}")
  string(REGEX REPLACE "\n" "\n " _licence "${_licence}")
  file(WRITE "${PROJECT_BINARY_DIR}/debian-copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: qorvan
Upstream-Contact: ${QORVAN_PACKAGE_MAINTAINER}

Files: *
Copyright: the qorvan authors
License: Expat
 ${_licence}
")
  set(CPACK_QORVAN_DEBIAN_COPYRIGHT "${PROJECT_BINARY_DIR}/debian-copyright")
  set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/QorvanDebianStage.cmake")
elseif(WIN32)
  # The Windows prefix as one .zip: DLLs and the C++ runtime in bin/, import
  # libraries and the CMake package in lib/, headers in include/.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME qorvan-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

include(CPack)
