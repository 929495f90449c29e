# SPDX-License-Identifier: MIT
# Cross-builds greet with a GNU cross compiler, for the row of the table of targets that
# the build on this machine hands over: its system, processor and compiler (a full path,
# which try_compile's projects see too).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GREET_SYSTEM GREET_PROCESSOR GREET_CXX GREET_RC)
set(CMAKE_SYSTEM_NAME ${GREET_SYSTEM})
set(CMAKE_SYSTEM_PROCESSOR ${GREET_PROCESSOR})
set(CMAKE_CXX_COMPILER ${GREET_CXX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
if(GREET_RC)
  set(CMAKE_RC_COMPILER ${GREET_RC})
endif()
