# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Cross-builds greet, for the row of the table of targets that the build on this machine
# hands over: its system, processor, target and compiler (a full path), which
# try_compile's projects see too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GREET_SYSTEM GREET_PROCESSOR GREET_TRIPLE
  GREET_CXX GREET_RC)
set(CMAKE_SYSTEM_NAME ${GREET_SYSTEM})
set(CMAKE_SYSTEM_PROCESSOR ${GREET_PROCESSOR})
set(CMAKE_CXX_COMPILER ${GREET_CXX})
set(CMAKE_CXX_COMPILER_TARGET ${GREET_TRIPLE}) # clang's --target; a GNU compiler has its own
if(GREET_CXX MATCHES "clang[^/]*$")
  # No C runtime for it here: the compiler is checked by compiling, not by linking.
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
if(GREET_RC)
  set(CMAKE_RC_COMPILER ${GREET_RC})
endif()
