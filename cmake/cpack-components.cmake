# SPDX-License-Identifier: MIT
# Read by cpack for each generator: which of the install's components its package
# holds, and whether an archive's files sit in a folder named after the package.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL program deb)
else()
  set(CPACK_COMPONENTS_ALL program license)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
