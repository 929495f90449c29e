# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# What `cmake --install` installs of a build, which every package is made of too
# (release/packages.cmake): greet with its README and license on Windows; on Linux greet,
# its man page, the license and the notice of the C library it carries. Directories are
# 0755 whatever the builder's umask.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The description as a summary of what the command does: "writes ...", for the man
# page's NAME and the .deb's synopsis.
string(SUBSTRING "${PROJECT_DESCRIPTION}" 0 1 first)
string(SUBSTRING "${PROJECT_DESCRIPTION}" 1 -1 rest)
string(TOLOWER "${first}" first)
set(GREET_SUMMARY "${first}${rest}")
# What names a target's package, its row's ARCHIVE, which the Windows README names:
# this machine's from the table, a sub-build's handed over by the build on this machine.
if(NOT CMAKE_CROSSCOMPILING)
  set(GREET_ARCHIVE ${GREET_linux_ARCHIVE})
endif()

if(WIN32)
  # The Windows user's README and the license, with CR LF so that every editor shows them.
  configure_file(doc/README-Windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  # greet.exe, stripped by `cmake --install --strip` as install(TARGETS) would strip it,
  # but with the time stamp its link gives it, none: GNU strip stamps a PE image with
  # SOURCE_DATE_EPOCH, or else the time now. Then signed, where it is (windows.cmake),
  # since a signature would not outlive the strip.
  install(PROGRAMS $<TARGET_FILE:greet> DESTINATION .)
  set(exe "\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/greet.exe\"")
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND [==[${CMAKE_COMMAND}]==] -E env SOURCE_DATE_EPOCH=0
      [==[${CMAKE_STRIP}]==] ${exe} COMMAND_ERROR_IS_FATAL ANY)
  endif()")
  if(GREET_SIGN)
    set(words "")
    foreach(word ${GREET_SIGN})
      string(APPEND words " [==[${word}]==]")
    endforeach()
    install(CODE "execute_process(COMMAND${words} ${exe} COMMAND_ERROR_IS_FATAL ANY)")
  endif()
  return()
endif()

# The man page as Debian ships it, dated by the sources; gzip -9n keeps no name or
# time that would vary. Made at every build, it is rewritten only when it changes.
set(GREET_DATE "@GREET_DATE@") # filled in at build time
configure_file(doc/greet.1 greet.1.in @ONLY)
add_custom_target(man ALL BYPRODUCTS greet.1 greet.1.gz VERBATIM
  COMMAND ${CMAKE_COMMAND} -E env ${GREET_TOOLS}
    sh ${PROJECT_SOURCE_DIR}/cmake/man.sh ${PROJECT_SOURCE_DIR} greet.1.in greet.1)
# The install takes both: whatever a build is asked for that makes greet makes its page.
add_dependencies(greet man)
install(TARGETS greet COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/greet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT program)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)
# The static greet carries the C library's code, and so its license notice.
if(greet_libc STREQUAL musl)
  install(FILES ${GREET_MUSL_NOTICE} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE.musl
    COMPONENT license)
elseif(greet_libc STREQUAL glibc-static)
  # (the first named LICENSE.glibc, any other after its own name: LICENSE.glibc-LICENSES)
  list(GET GREET_GLIBC_NOTICE 0 first)
  install(FILES ${first} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE.glibc
    COMPONENT license)
  set(others ${GREET_GLIBC_NOTICE})
  list(REMOVE_AT others 0)
  foreach(file ${others})
    get_filename_component(name ${file} NAME)
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE.glibc-${name}
      COMPONENT license)
  endforeach()
endif()
