# SPDX-License-Identifier: MIT
# The Windows executables are a sub-build with the cross toolchain, when it is installed.
option(GREET_WINDOWS "Cross-build greet.exe where mingw-w64 is installed" ON)
set(GREET_WINDOWS_DIR ${PROJECT_BINARY_DIR}/windows)
set(GREET_WINDOWS_BUILT OFF)
if(GREET_WINDOWS)
  find_program(GREET_MINGW_CXX i686-w64-mingw32-g++)
  if(NOT GREET_MINGW_CXX)
    message(STATUS "i686-w64-mingw32-g++ not found: greet.exe is not built, its tests are skipped")
  endif()
endif()
if(GREET_WINDOWS AND GREET_MINGW_CXX)
  include(ExternalProject)
  ExternalProject_Add(windows
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${GREET_WINDOWS_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/i686-w64-mingw32.cmake
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_TESTING=${BUILD_TESTING}
               $<$<BOOL:${BUILD_TESTING}>:-DGREET_QUICK_PAUSE_MS=${GREET_QUICK_PAUSE_MS}>
               -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
               -DGREET_PACKAGE_DIR=${GREET_PACKAGE_DIR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  set(GREET_WINDOWS_BUILT ON)
  if(TARGET packages)
    add_dependencies(packages windows)
  endif()
endif()
