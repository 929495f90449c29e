# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Read by cpack before each package it makes, CMake's own package and package_source
# targets' too: their times are those of the sources (epoch.sh) in UTC, and only a
# build's .tar.gz carries the README for it.
# A .zip holds local times: those of no time zone in particular.
set(ENV{TZ} UTC0)
foreach(tool ${CPACK_GREET_TOOLS}) # the programs configure found (tools.cmake)
  string(REGEX MATCH "^([^=]*)=(.*)$" tool "${tool}")
  set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
endforeach()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND sh "${CPACK_GREET_SOURCE_DIR}/cmake/epoch.sh" "${CPACK_GREET_SOURCE_DIR}"
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
# CPack names its builder as each entry's owner: every archive is packed again owned by root.
set(CPACK_POST_BUILD_SCRIPTS "${CPACK_GREET_SOURCE_DIR}/release/owners.cmake")
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  # The sources: the files the project tracks and their date (source.sh), not whatever
  # else lies in the source folder, such as build folders.
  set(tree "${CPACK_GREET_SOURCE_TREE}")
  execute_process(COMMAND sh "${CPACK_GREET_SOURCE_DIR}/release/source.sh"
    "${CPACK_GREET_SOURCE_DIR}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_INSTALLED_DIRECTORIES "${tree};/")
  set(CPACK_IGNORE_FILES "")
  set(CPACK_INSTALL_SCRIPTS "")
elseif(CPACK_GREET_REFUSED)
  message(FATAL_ERROR "${CPACK_GREET_REFUSED}")
elseif(CPACK_GREET_STAGED)
  # What the build installed already (archive.sh): packing it builds nothing, where
  # CPack's own install would build the whole tree again, inside the build that runs it.
  set(CPACK_INSTALL_CMAKE_PROJECTS "")
  set(CPACK_INSTALLED_DIRECTORIES "${CPACK_GREET_STAGED};/")
endif()
