# SPDX-License-Identifier: MIT
# Every other target is a sub-build of the same source with its cross toolchain, made
# where that toolchain is installed, in build/NAME. Each row: the name, the toolchain
# file in cmake/, and the command that runs its programs here (none: they run natively).
set(GREET_CROSS_TARGETS
  "linux-i686|i686-linux-gnu|"
  "linux-aarch64|aarch64-linux-gnu|qemu-aarch64-static"
  "linux-armhf|arm-linux-gnueabihf|qemu-arm-static")
option(GREET_WINDOWS "Cross-build greet.exe where mingw-w64 is installed" ON)
if(GREET_WINDOWS)
  list(APPEND GREET_CROSS_TARGETS "windows|i686-w64-mingw32|wine"
    "windows-x86_64|x86_64-w64-mingw32|wine")
endif()

include(ExternalProject)
set(GREET_TARGETS_BUILT "") # name|folder|runner of each target made here
set(GREET_TARGETS_MISSING "") # name|why of each that is not
foreach(row ${GREET_CROSS_TARGETS})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 triple)
  list(GET row 2 runner)
  find_program(GREET_${triple}_CXX ${triple}-g++)
  if(NOT GREET_${triple}_CXX)
    message(STATUS "${triple}-g++ not found: ${name} is not built, its tests are skipped")
    list(APPEND GREET_TARGETS_MISSING "${name}|${triple}-g++ is not installed")
    continue()
  endif()
  set(args "")
  if(BUILD_TESTING)
    list(APPEND args -DGREET_QUICK_PAUSE_MS=${GREET_QUICK_PAUSE_MS})
  endif()
  if(name MATCHES "^linux") # what runs its programs, for its package checks
    list(APPEND args -DGREET_RUNNER=${runner})
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${triple}.cmake
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_TESTING=${BUILD_TESTING}
               -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
               ${args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  list(APPEND GREET_TARGETS_BUILT "${name}|${PROJECT_BINARY_DIR}/${name}|${runner}")
endforeach()

set(GREET_WINDOWS_DIR ${PROJECT_BINARY_DIR}/windows)
if(TARGET windows)
  set(GREET_WINDOWS_BUILT ON)
else()
  set(GREET_WINDOWS_BUILT OFF)
endif()
