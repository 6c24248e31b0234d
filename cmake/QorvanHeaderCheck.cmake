# qorvan_header_check(): one object per public header that includes only
# that header, compiled as a host sees it (through the qorvan target's
# usage requirements, so with dllimport on Windows), so that each header
# stands alone. Built by the target qorvan_header_check (not part of "all").
function(qorvan_header_check)
  get_target_property(_headers qorvan HEADER_SET)
  get_target_property(_tavrin_headers qorvan_tavrin HEADER_SET)
  list(APPEND _headers ${_tavrin_headers})
  set(_sources "")
  foreach(_header ${_headers})
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/include ${_header})
    string(MAKE_C_IDENTIFIER "${_rel}" _id)
    set(_source ${PROJECT_BINARY_DIR}/header_check/${_id}.cpp)
    file(CONFIGURE OUTPUT ${_source} CONTENT "#include \"${_rel}\"\n" @ONLY)
    list(APPEND _sources ${_source})
  endforeach()
  add_library(qorvan_header_check OBJECT EXCLUDE_FROM_ALL ${_sources})
  target_link_libraries(qorvan_header_check PRIVATE qorvan)
  qorvan_warnings(qorvan_header_check)
endfunction()
