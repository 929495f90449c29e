# SPDX-License-Identifier: MIT
# Each row of the table of targets but this machine's is a sub-build of the same source
# in build/NAME, made when GREET_BUILD_TARGETS asks for it (asked.cmake) and its own
# tools work (probe.cmake): a plain build builds this machine's greet alone, and says
# what each other target lacks. For each row asked for this
# sets GREET_<name>_DIR, where its programs are (and GREET_<name>_MUSL_DIR and
# GREET_<name>_MUSL_NOTICE, its C library and that library's notice), or
# GREET_<name>_MISSING, why it is not built; and, where the tests are built
# (runners.cmake), GREET_<name>_RUN, the full path of its runner (and
# GREET_<name>_WINESERVER, its Wine's server), or GREET_<name>_CANNOT_RUN, why there is
# none here.
include(cmake/asked.cmake)
include(cmake/signing.cmake)
include(cmake/probe.cmake)
include(ExternalProject)

set(GREET_BUILT linux)
set(GREET_linux_DIR ${PROJECT_BINARY_DIR})
set(GREET_linux_MUSL_DIR ${GREET_MUSL_DIR})
set(GREET_linux_MUSL_NOTICE ${GREET_MUSL_NOTICE})
set(GREET_linux_STRIP ${CMAKE_STRIP})
if(GREET_SANITIZE)
  return() # a sanitizer build is tested on this machine alone
endif()
# A build type of CMake's own carries its flags to the other targets' builds; one whose
# flags come from the environment (a distribution's None, say) is for this machine's
# compiler alone, and they are built for size, as by default.
if(CMAKE_BUILD_TYPE MATCHES "^(Debug|Release|RelWithDebInfo|MinSizeRel)$")
  set(cross_type ${CMAKE_BUILD_TYPE})
else()
  set(cross_type MinSizeRel)
endif()
# Each other target is built of one configuration, cross_type: a multi-config generator's
# single-config kind builds it, so that its files are where a build of one puts them.
set(sub_generator ${CMAKE_GENERATOR})
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(multi_config)
  set(sub_generator Ninja) # Ninja Multi-Config's; Linux has no other multi-config one
endif()
set(others "")
if(own)
  list(APPEND others "  ${own}: built as this machine's own, linux")
endif()
foreach(name ${rows})
  set(triple ${GREET_${name}_TRIPLE})
  greet_find_tools(${name} lacks)
  if(lacks)
    greet_missing(${name} "${lacks}")
    continue()
  endif()
  set(cxx ${GREET_${name}_CXX})
  set(args -DGREET_SYSTEM=${GREET_${name}_SYSTEM} -DGREET_PROCESSOR=${GREET_${name}_PROCESSOR}
    -DGREET_TRIPLE=${triple} -DGREET_CXX=${cxx} -DGREET_ARCHIVE=${GREET_${name}_ARCHIVE})
  if(GREET_${name}_SYSTEM STREQUAL Linux) # the names its packages' notes give it
    list(APPEND args -DGREET_DEB=${GREET_${name}_DEB} -DGREET_RPM=${GREET_${name}_RPM}
      -DGREET_PACKAGE_NOTE=${GREET_PACKAGE_NOTE})
  endif()
  # Its strip, which its packages strip its programs with as they pack them (no build
  # strips): its build is handed it, for cmake --install --strip.
  list(APPEND args -DCMAKE_STRIP=${GREET_${name}_STRIP})
  if(GREET_${name}_LIBC STREQUAL musl)
    # this machine's musl-dev of the row's architecture, or another release's, which
    # tests/roots.sh fetches
    greet_libc_root(${name} libc_root)
    greet_musl_dir(${cxx} "${libc_root}" libc_dir)
    if(NOT EXISTS "${libc_dir}/rcrt1.o" AND libc_root)
      greet_missing(${name} "musl-dev:${GREET_${name}_DEB} of Debian ${GREET_${name}_LIBC_FROM}, which tests/all.sh fetches into ${libc_root} (as root, by tests/roots.sh), is not there")
      continue()
    elseif(NOT EXISTS "${libc_dir}/rcrt1.o")
      greet_missing(${name} "its musl is not found")
      continue()
    endif()
    set(notice "${libc_dir_NOTICE}")
    list(APPEND args -DGREET_LIBC=musl "-DGREET_MUSL_ROOT=${libc_root}" "-DGREET_MUSL_DIR=${libc_dir}"
      "-DGREET_MUSL_NOTICE=${notice}")
    set(GREET_${name}_MUSL_DIR "${libc_dir}")
    set(GREET_${name}_MUSL_NOTICE "${notice}")
  endif()
  if(GREET_${name}_SYSTEM STREQUAL Windows)
    # what its README says of it, and its list of every .zip (as ARCHIVE=ZIP_FOR|...)
    list(GET GREET_${name}_WINDOWS 0 windows_version)
    list(GET GREET_${name}_WINDOWS 1 windows_name)
    list(JOIN GREET_WINDOWS_ZIPS | windows_zips)
    list(APPEND args "-DGREET_WINDOWS_KIND=${GREET_${name}_KIND}"
      -DGREET_WINDOWS_VERSION=${windows_version} "-DGREET_WINDOWS_NAME=${windows_name}"
      "-DGREET_WINDOWS_RUNS_ON=${GREET_${name}_RUNS_ON}" "-DGREET_WINDOWS_UNDER=${GREET_${name}_TESTED}"
      "-DGREET_WINDOWS_ZIPS=${windows_zips}")
    list(APPEND args -DGREET_RC=${GREET_${name}_RC} -DCMAKE_RC_FLAGS=
      -DCMAKE_DLLTOOL=${GREET_${name}_DLLTOOL}
      -DGREET_AUTHENTICODE_CERTIFICATE=${GREET_AUTHENTICODE_CERTIFICATE}
      -DGREET_AUTHENTICODE_KEY=${GREET_AUTHENTICODE_KEY})
    if(GREET_AUTHENTICODE_CERTIFICATE)
      list(APPEND args -DGREET_OSSLSIGNCODE=${GREET_OSSLSIGNCODE})
    endif()
  endif()
  # The flags of this machine's build (CXXFLAGS and LDFLAGS, as a distribution's build
  # exports them) are for its compiler and C library alone: another target's build
  # starts with none, for its programs and its libraries (the tests' DLL) alike.
  list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/cross.cmake
    -DCMAKE_BUILD_TYPE=${cross_type}
    -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_SHARED_LINKER_FLAGS=
    -DCMAKE_MODULE_LINKER_FLAGS=)
  # A row not asked for is only found; one asked for is tried, and built where that works.
  if(NOT name IN_LIST asked)
    greet_uninstalled(uninstalled ${GREET_${name}_NEEDS})
    set(found "  ${name}: its tools are found (tried when it is asked for)")
    if(uninstalled)
      list(JOIN uninstalled " " uninstalled)
      list(JOIN GREET_${name}_NEEDS " " needs)
      string(APPEND found ", not installed: ${uninstalled} (${name} needs ${needs})")
    endif()
    list(APPEND others "${found}")
    continue()
  endif()
  greet_probe(${name} fails ${args})
  if(fails)
    greet_missing(${name} "${fails}")
    continue()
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
  # What the packages and the tests take of it, which Ninja must know to be its outputs.
  set(dir ${GREET_${name}_DIR})
  set(made ${dir}/CPackConfig.cmake ${dir}/cmake_install.cmake ${dir}/static-libraries.txt)
  if(GREET_${name}_SYSTEM STREQUAL Windows)
    list(APPEND made ${dir}/greet.exe ${dir}/README.txt ${dir}/LICENSE.txt)
  else()
    list(APPEND made ${dir}/greet ${dir}/deb/greet ${dir}/rpm/greet ${dir}/greet.1.gz ${dir}/README)
  endif()
  if(BUILD_TESTING)
    list(APPEND args -DGREET_QUICK_PAUSE_MS=${GREET_QUICK_PAUSE_MS})
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_GENERATOR ${sub_generator}
    CMAKE_ARGS ${args} -DBUILD_TESTING=${BUILD_TESTING}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${made}
    INSTALL_COMMAND "")
  list(APPEND GREET_BUILT ${name})
endforeach()
if(others)
  list(JOIN others "\n" others)
  message(STATUS "Not asked for, and so not built (GREET_BUILD_TARGETS asks for targets "
    "by name, or for all that can be built here):\n${others}")
endif()

# What runs each row's programs here, for its cases alone.
include(${CMAKE_CURRENT_LIST_DIR}/runners.cmake)
