# SPDX-License-Identifier: MIT
# What is installed, and the packages made of it, all in build/packages: a .tar.gz
# (CPack) and a .deb (dpkg-deb, in package.sh) for Linux, a .zip for Windows, and
# their SHA256SUMS. Modes are fixed (directories 0755, files 0644, programs 0755)
# whatever the builder's umask. Texts are configured from the sources, so that an edit
# reaches the next build.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON) # packaging takes what the build made and builds nothing
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  # The Windows user's README and the license, with CR LF so that every editor shows them.
  configure_file(doc/README-Windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  install(TARGETS greet DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win${GREET_WINDOWS_BITS})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

# The man page as Debian ships it: gzip -9n keeps no name or time that would vary.
configure_file(doc/greet.1 greet.1 @ONLY)
set(man ${PROJECT_BINARY_DIR}/greet.1.gz)
add_custom_command(OUTPUT ${man} DEPENDS ${PROJECT_BINARY_DIR}/greet.1 VERBATIM
  COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" ${PROJECT_BINARY_DIR}/greet.1 ${man})
add_custom_target(man ALL DEPENDS ${man})
install(TARGETS greet COMPONENT program)
install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)
# The static greet carries the C library's code, and so its license notice.
if(greet_libc STREQUAL musl)
  install(FILES ${GREET_MUSL_NOTICE} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE.musl
    COMPONENT license)
endif()

# Packages are made of the musl build alone: a static glibc would ship LGPL code, and
# with it the duty to let users relink, which these packages do not take on.
if(NOT greet_libc STREQUAL musl)
  message(STATUS "greet is not linked against musl: no packages are made")
  return()
endif()
set(CPACK_GENERATOR TGZ)
set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})
include(CPack)

# What package.sh needs of each Linux build: the .deb's architecture (a cross
# toolchain names it), what runs the program here, and, in the build on this machine,
# the other targets it packs as well.
if(NOT DEFINED GREET_DEB_ARCH)
  find_program(GREET_DPKG dpkg)
  if(GREET_DPKG)
    execute_process(COMMAND ${GREET_DPKG} --print-architecture
      OUTPUT_VARIABLE GREET_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()
set(targets "")
foreach(row ${GREET_TARGETS_BUILT})
  string(REGEX REPLACE "[|].*" "" name "${row}")
  list(APPEND targets ${name})
endforeach()
list(JOIN targets " " target_names)
file(GENERATE OUTPUT package.conf CONTENT "# What package.sh takes from this build's configuration.
version='${PROJECT_VERSION}'
libc_archive='${GREET_MUSL_DIR}/libc.a'
libc_notice='${GREET_MUSL_NOTICE}'
deb_arch='${GREET_DEB_ARCH}'
machine='${CMAKE_SYSTEM_PROCESSOR}'
runner='${GREET_RUNNER}'
targets='${target_names}'
")

# One target makes every package from what the builds made.
if(NOT CMAKE_CROSSCOMPILING)
  add_custom_target(packages VERBATIM
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/package.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  add_dependencies(packages greet man ${targets})
endif()
