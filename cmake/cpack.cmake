# SPDX-License-Identifier: MIT
# Read by cpack before each package it makes, CMake's own package and package_source
# targets' too: their times are those of the sources (epoch.sh) in UTC, and only a
# build's .tar.gz carries the README for it.
# A .zip holds local times: those of no time zone in particular.
set(ENV{TZ} UTC0)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND sh ${CPACK_GREET_SOURCE_DIR}/cmake/epoch.sh ${CPACK_GREET_SOURCE_DIR}
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
if(CPACK_INSTALLED_DIRECTORIES) # the sources, which have no install of their own
  set(CPACK_INSTALL_SCRIPTS "")
endif()
