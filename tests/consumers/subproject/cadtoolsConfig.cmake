include(CMakeFindDependencyMacro)
find_dependency(qorvan 1.0)
include("${CMAKE_CURRENT_LIST_DIR}/cadtoolsTargets.cmake")
