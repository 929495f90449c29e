# SPDX-License-Identifier: MIT
# What is installed, and the packages: a .tar.gz and a .deb for Linux, a .zip for
# Windows, all in build/packages. Modes are fixed (directories 0755, files 0644,
# programs 0755) whatever the builder's umask.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON) # packaging takes what the build made and builds nothing
set(GREET_PACKAGE_DIR ${PROJECT_BINARY_DIR}/packages CACHE PATH "Where the packages go")
set(CPACK_PACKAGE_DIRECTORY ${GREET_PACKAGE_DIR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "writes a greeting line now and after every pause of 1000 seconds")
set(CPACK_PACKAGE_DESCRIPTION "greet writes a greeting line, Hello and six full stops, to standard
output as soon as it starts, and again after every pause of 1000 seconds,
until it is stopped. It reads nothing, writes nothing else, and goes on
whatever becomes of a write. Between lines it sleeps.")
set(CPACK_PACKAGE_CONTACT "greet maintainers <maintainers@greet.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  # The Windows user's README and the license, with CR LF so that every editor shows them.
  function(install_crlf from to)
    file(READ ${PROJECT_SOURCE_DIR}/${from} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${PROJECT_BINARY_DIR}/${to} "${text}")
    install(FILES ${PROJECT_BINARY_DIR}/${to} DESTINATION .)
  endfunction()
  install_crlf(doc/README-Windows.txt README.txt)
  install_crlf(LICENSE LICENSE.txt)
  install(TARGETS greet DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

# The man page as Debian ships it: gzip -9n keeps no name or time that would vary.
set(man ${PROJECT_BINARY_DIR}/greet.1.gz)
add_custom_command(OUTPUT ${man} DEPENDS doc/greet.1 VERBATIM
  COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/doc/greet.1 ${man})
add_custom_target(man ALL DEPENDS ${man})
install(TARGETS greet COMPONENT program)
install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)

# The .deb has the license as Debian's machine-readable copyright file instead, a
# changelog (made with the packages, at the commit's date) and lintian's override.
file(READ LICENSE license)
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: greet

Files: *
Copyright: 2026 the greet authors
License: MIT

License: MIT
 ${license}
")
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME greet COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR TGZ)
find_program(GREET_DPKG dpkg)
if(GREET_DPKG)
  execute_process(COMMAND ${GREET_DPKG} --print-architecture
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND CPACK_GENERATOR DEB)
else()
  message(STATUS "dpkg not found: no .deb is made")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Depends comes from what the executable links: nothing, for the static builds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Each package is one of the install's components: the .tar.gz has the LICENSE, the
# .deb Debian's files instead (cpack-components.cmake chooses).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-components.cmake)
include(CPack)

# One target makes every package from what the build made (the Windows sub-build's too).
add_custom_target(packages VERBATIM
  COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/package.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
add_dependencies(packages greet man)
