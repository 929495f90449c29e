# SPDX-License-Identifier: MIT
# Each row of the table of targets but this machine's is a sub-build of the same source
# in build/NAME, made where its compiler and C library are installed. For each row this
# sets GREET_<name>_DIR, where its programs are (and GREET_<name>_MUSL_DIR, its C
# library), or GREET_<name>_MISSING, why it is not built; and GREET_<name>_RUN, the full path of its runner, or GREET_<name>_CANNOT_RUN,
# why there is none here.
option(GREET_WINDOWS "Cross-build greet.exe where mingw-w64 is installed" ON)
option(GREET_EVERY_TARGET "Fail at configure where a target cannot be built or run here" OFF)
include(ExternalProject)

# What is missing of a row, and how to install it.
function(greet_missing name what)
  list(JOIN GREET_${name}_NEEDS " " needs)
  set(why "${what} is not installed (${name} needs ${needs})")
  if(GREET_EVERY_TARGET)
    message(FATAL_ERROR "${why}")
  endif()
  message(STATUS "${why}: its cases are skipped")
  set(GREET_${name}_MISSING "${why}" PARENT_SCOPE)
endfunction()

set(GREET_BUILT linux)
set(GREET_linux_DIR ${PROJECT_BINARY_DIR})
set(GREET_linux_MUSL_DIR ${GREET_MUSL_DIR})
if(GREET_SANITIZE)
  return() # a sanitizer build is tested on this machine alone
endif()
foreach(name ${GREET_TARGETS})
  set(triple ${GREET_${name}_TRIPLE})
  if(NOT triple OR (GREET_${name}_SYSTEM STREQUAL Windows AND NOT GREET_WINDOWS))
    continue()
  endif()
  set(cxx_name ${GREET_${name}_CXX})
  if(NOT cxx_name)
    set(cxx_name ${triple}-g++)
  endif()
  find_program(GREET_${triple}_CXX ${cxx_name})
  set(cxx ${GREET_${triple}_CXX})
  set(args -DGREET_SYSTEM=${GREET_${name}_SYSTEM} -DGREET_PROCESSOR=${GREET_${name}_PROCESSOR}
    -DGREET_TRIPLE=${triple} -DGREET_CXX=${cxx})
  if(NOT EXISTS "${cxx}")
    greet_missing(${name} ${cxx_name})
    continue()
  endif()
  if(GREET_${name}_LIBC STREQUAL musl)
    greet_musl_dir(${cxx} libc_dir)
    if(NOT EXISTS ${libc_dir}/rcrt1.o)
      greet_missing(${name} "musl of ${name} (${libc_dir})")
      continue()
    endif()
    list(APPEND args -DGREET_LIBC=musl -DGREET_MUSL_DIR=${libc_dir})
    set(GREET_${name}_MUSL_DIR ${libc_dir})
  endif()
  if(GREET_${name}_SYSTEM STREQUAL Windows)
    set(rc_name ${GREET_${name}_RC})
    if(NOT rc_name)
      set(rc_name ${triple}-windres)
    endif()
    find_program(GREET_${triple}_RC ${rc_name})
    if(NOT EXISTS "${GREET_${triple}_RC}")
      greet_missing(${name} ${rc_name})
      continue()
    endif()
    list(APPEND args -DGREET_RC=${GREET_${triple}_RC})
  endif()
  if(BUILD_TESTING)
    list(APPEND args -DGREET_QUICK_PAUSE_MS=${GREET_QUICK_PAUSE_MS})
  endif()
  set(GREET_${name}_DIR ${PROJECT_BINARY_DIR}/${name})
  # A build folder keeps the compiler it was first configured with: given another one,
  # the sub-build starts anew.
  file(GLOB was ${GREET_${name}_DIR}/CMakeFiles/*/CMakeCXXCompiler.cmake)
  if(was)
    list(GET was 0 was)
    file(STRINGS ${was} was REGEX "^set\\(CMAKE_CXX_COMPILER \"")
    if(NOT was STREQUAL "set(CMAKE_CXX_COMPILER \"${cxx}\")")
      message(STATUS "${name} is built anew with ${cxx}")
      file(REMOVE_RECURSE ${GREET_${name}_DIR})
    endif()
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${GREET_${name}_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/cross.cmake ${args}
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_TESTING=${BUILD_TESTING}
               -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  list(APPEND GREET_BUILT ${name})
endforeach()

# The runner of each row that is built.
foreach(name ${GREET_BUILT})
  set(runner ${GREET_${name}_RUNNER})
  if(runner)
    string(MAKE_C_IDENTIFIER "${runner}" id)
    find_program(GREET_RUNNER_${id} ${runner})
    set(GREET_${name}_RUN ${GREET_RUNNER_${id}})
    if(GREET_${name}_SYSTEM STREQUAL Windows AND EXISTS "${GREET_${name}_RUN}")
      # Wine's server keeps a prefix up: one for the whole run of the cases.
      find_program(GREET_WINESERVER wineserver)
      if(NOT EXISTS "${GREET_WINESERVER}")
        set(runner wineserver)
        set(GREET_${name}_RUN "")
      endif()
    endif()
    if(NOT EXISTS "${GREET_${name}_RUN}")
      greet_missing(${name} ${runner})
      set(GREET_${name}_CANNOT_RUN "${GREET_${name}_MISSING}")
      unset(GREET_${name}_MISSING)
    endif()
  endif()
endforeach()
