# Packages: a .tar.gz and a .deb for Linux, a .zip for Windows, all in build/packages.
set(GREET_PACKAGE_DIR ${PROJECT_BINARY_DIR}/packages CACHE PATH "Where the packages go")
set(CPACK_PACKAGE_DIRECTORY ${GREET_PACKAGE_DIR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "writes a greeting line now and after every pause of 1000 seconds")
set(CPACK_PACKAGE_CONTACT "greet maintainers <maintainers@greet.invalid>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # Depends comes from what the executable links: nothing, for the static builds.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

# One target makes every package (the Windows sub-build adds its own), with the file
# times of the last commit.
if(NOT WIN32)
  set(stamp sh ${PROJECT_SOURCE_DIR}/cmake/stamp.sh ${PROJECT_SOURCE_DIR})
  add_custom_target(packages VERBATIM WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMAND ${stamp} ${CMAKE_CPACK_COMMAND} -C $<CONFIG> --config CPackConfig.cmake)
  add_dependencies(packages greet)
endif()
