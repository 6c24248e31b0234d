# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the Debian
# packages, before they are packed: each package gets the copyright file in
# /usr/share/doc/<package>/ instead of the CMake install's LICENSE, and the
# libraries lose the $ORIGIN run path of the CMake install.
foreach(_component Runtime Development)
  string(TOUPPER ${_component} _upper)
  set(_stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${_component}")
  if(NOT IS_DIRECTORY "${_stage}")
    message(FATAL_ERROR "no staged files for ${_component} in ${_stage}")
  endif()
  set(_root "${_stage}${CPACK_PACKAGING_INSTALL_PREFIX}")
  file(REMOVE_RECURSE "${_root}/share/doc/${CPACK_PACKAGE_NAME}")
  set(_doc "${_root}/share/doc/${CPACK_DEBIAN_${_upper}_PACKAGE_NAME}")
  file(MAKE_DIRECTORY "${_doc}")
  file(COPY_FILE "${CPACK_QORVAN_DEBIAN_COPYRIGHT}" "${_doc}/copyright")
  file(GLOB_RECURSE _libs LIST_DIRECTORIES false "${_root}/lib/*.so.*")
  foreach(_lib IN LISTS _libs)
    if(NOT IS_SYMLINK "${_lib}")
      file(RPATH_REMOVE FILE "${_lib}")
    endif()
  endforeach()
endforeach()
