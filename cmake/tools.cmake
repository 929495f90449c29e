# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The programs that the build's scripts run, found once at configure and handed to each
# script by full path, under the names they have here (GREET_TOOLS, for cmake -E env):
# a build run with another PATH, or by CMake's full path, runs the same ones.
# greet_find(program|library VAR ARGS...): find_program or find_library, where what an
# earlier configure found and is gone since is looked for again, so that configure says
# what is missing now rather than the build failing on it. A path the user gave stays,
# there or not: the build is to use it or fail on it, never another.
macro(greet_find kind var)
  if(${var} AND NOT EXISTS "${${var}}" AND "${${var}}" STREQUAL "$CACHE{${var}_FOUND}")
    unset(${var} CACHE)
  endif()
  if(NOT ${var})
    cmake_language(CALL find_${kind} ${var} ${ARGN})
    set(${var}_FOUND "${${var}}" CACHE INTERNAL "what configure found, not the user")
  endif()
endmacro()
macro(greet_find_program var)
  greet_find(program ${var} ${ARGN})
endmacro()
greet_find_program(GREET_GIT git)
greet_find_program(GREET_DPKG dpkg)
greet_find_program(GREET_DPKG_QUERY dpkg-query)
greet_find_program(GREET_DPKG_DEB dpkg-deb)
greet_find_program(GREET_RPMBUILD rpmbuild)
greet_find_program(GREET_TAR tar)
greet_find_program(GREET_GZIP gzip)
greet_find_program(GREET_MSIEXTRACT msiextract) # msitools: an MSI's SBOM reads its files
set(GREET_TOOLS "GREET_CMAKE=${CMAKE_COMMAND}" "GREET_CPACK=${CMAKE_CPACK_COMMAND}")
foreach(tool GIT DPKG DPKG_QUERY DPKG_DEB RPMBUILD TAR GZIP MSIEXTRACT)
  if(GREET_${tool})
    list(APPEND GREET_TOOLS "GREET_${tool}=${GREET_${tool}}")
  endif()
endforeach()
# A clone is dated by its last commit, which only git can read.
if(EXISTS "${PROJECT_SOURCE_DIR}/.git" AND NOT GREET_GIT AND NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "${PROJECT_SOURCE_DIR} is a git clone, whose files are dated by its "
    "last commit, and git is not installed: install git, or set SOURCE_DATE_EPOCH to the "
    "time to date them by")
endif()
