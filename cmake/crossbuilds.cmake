# SPDX-License-Identifier: MIT
# Each row of the table of targets but this machine's is a sub-build of the same source
# in build/NAME, made when GREET_BUILD_TARGETS asks for it and every package of its
# NEEDS is installed: a plain build builds this machine's greet alone, and says what each
# other target would need. For each row asked for this
# sets GREET_<name>_DIR, where its programs are (and GREET_<name>_MUSL_DIR and
# GREET_<name>_MUSL_NOTICE, its C library and that library's notice), or
# GREET_<name>_MISSING, why it is not built; and GREET_<name>_RUN, the full path of its
# runner (and GREET_<name>_WINESERVER, its Wine's server), or GREET_<name>_CANNOT_RUN,
# why there is none here.
option(GREET_WINDOWS "With GREET_BUILD_TARGETS=all, take the Windows targets too" ON)
option(GREET_EVERY_TARGET "Fail at configure where a target cannot be built or run here" OFF)
set(GREET_BUILD_TARGETS "" CACHE STRING
  "The targets of the table to build beside this machine's greet, as a list, or all for every one that can be built here (empty: none)")
# The Linux row of this machine's own architecture (linux-aarch64 on an arm64 machine) is
# this machine's build, whose packages it would make again under the same names.
set(rows "")
set(own "")
foreach(row IN LISTS GREET_TARGETS)
  if(GREET_${row}_RUNS OR row STREQUAL linux)
    continue()
  elseif(GREET_${row}_SYSTEM STREQUAL Linux AND GREET_${row}_DEB STREQUAL GREET_linux_DEB)
    set(own ${row})
  else()
    list(APPEND rows ${row})
  endif()
endforeach()
# A name that is no row's would build nothing, silently.
foreach(name IN LISTS GREET_BUILD_TARGETS)
  if(NOT name STREQUAL all AND NOT name STREQUAL own
      AND (NOT name IN_LIST GREET_TARGETS OR GREET_${name}_RUNS))
    list(JOIN rows ", " rows)
    message(FATAL_ERROR "GREET_BUILD_TARGETS names ${name}, which is not a target built here: "
      "name some of ${rows}, or all for every one that can be built here")
  endif()
endforeach()
if("all" IN_LIST GREET_BUILD_TARGETS OR GREET_EVERY_TARGET)
  set(asked "")
  foreach(row IN LISTS rows)
    if(GREET_WINDOWS OR NOT GREET_${row}_SYSTEM STREQUAL Windows)
      list(APPEND asked ${row})
    endif()
  endforeach()
  set(by_name OFF)
else()
  set(asked ${GREET_BUILD_TARGETS})
  list(REMOVE_ITEM asked linux ${own})
  set(by_name ON)
endif()
set(GREET_AUTHENTICODE_CERTIFICATE "" CACHE FILEPATH
  "PEM certificate that signs every greet.exe with Authenticode (empty: unsigned)")
set(GREET_AUTHENTICODE_KEY "" CACHE FILEPATH "The PEM private key of GREET_AUTHENTICODE_CERTIFICATE")
# A build asked to sign refuses at once what would leave greet.exe unsigned.
if(GREET_AUTHENTICODE_CERTIFICATE OR GREET_AUTHENTICODE_KEY)
  foreach(file GREET_AUTHENTICODE_CERTIFICATE GREET_AUTHENTICODE_KEY)
    if(NOT EXISTS "${${file}}")
      message(FATAL_ERROR "greet.exe is signed with GREET_AUTHENTICODE_CERTIFICATE and "
        "GREET_AUTHENTICODE_KEY, both: ${file} is no file (\"${${file}}\")")
    endif()
  endforeach()
  find_program(GREET_OSSLSIGNCODE osslsigncode)
  if(NOT GREET_OSSLSIGNCODE)
    message(FATAL_ERROR "osslsigncode is not installed: greet.exe cannot be signed")
  endif()
endif()
include(ExternalProject)

# The packages of a row's NEEDS that dpkg does not have installed: one named without an
# architecture is this machine's (or of all), since musl-dev:arm64 installed is not
# musl-dev. Where there is no dpkg, the probes below decide alone.
function(greet_uninstalled name out)
  set(missing "")
  if(GREET_DPKG_QUERY)
    foreach(package IN LISTS GREET_${name}_NEEDS)
      set(want "^installed (${GREET_linux_DEB}|all)$")
      if(package MATCHES ":")
        set(want "^installed ")
      endif()
      execute_process(COMMAND "${GREET_DPKG_QUERY}" -W "-f=\${db:Status-Status} \${Architecture}\\n"
        ${package} OUTPUT_VARIABLE status ERROR_QUIET)
      string(REPLACE "\n" ";" status "${status}")
      set(found "")
      foreach(line IN LISTS status)
        if(line MATCHES "${want}")
          set(found yes)
        endif()
      endforeach()
      if(NOT found)
        list(APPEND missing ${package})
      endif()
    endforeach()
  endif()
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()

# What is missing of a row that is asked for, and how to install it: a row asked for by
# name must be built, one of all is skipped with its reason.
function(greet_missing name what)
  list(JOIN GREET_${name}_NEEDS " " needs)
  set(why "not installed: ${what} (${name} needs ${needs})")
  if(NOT name IN_LIST asked AND NOT GREET_${name}_RUNS)
    set(others ${others} "  ${name}: cannot be built here, ${why}" PARENT_SCOPE)
    return()
  elseif(GREET_EVERY_TARGET OR by_name)
    message(FATAL_ERROR "${name} cannot be built here: ${why}")
  endif()
  message(STATUS "${why}: its cases are skipped")
  set(GREET_${name}_MISSING "${why}" PARENT_SCOPE)
endfunction()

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
  greet_uninstalled(${name} uninstalled)
  list(JOIN uninstalled " " uninstalled)
  if(uninstalled)
    greet_missing(${name} "${uninstalled}")
    continue()
  endif()
  set(cxx_name ${GREET_${name}_CXX})
  if(NOT cxx_name)
    set(cxx_name ${triple}-g++)
  endif()
  find_program(GREET_${triple}_CXX ${cxx_name})
  set(cxx ${GREET_${triple}_CXX})
  set(args -DGREET_SYSTEM=${GREET_${name}_SYSTEM} -DGREET_PROCESSOR=${GREET_${name}_PROCESSOR}
    -DGREET_TRIPLE=${triple} -DGREET_CXX=${cxx} -DGREET_ARCHIVE=${GREET_${name}_ARCHIVE})
  if(GREET_${name}_SYSTEM STREQUAL Linux) # the names its packages' notes give it
    list(APPEND args -DGREET_DEB=${GREET_${name}_DEB} -DGREET_RPM=${GREET_${name}_RPM}
      -DGREET_PACKAGE_NOTE=${GREET_PACKAGE_NOTE})
  endif()
  if(NOT EXISTS "${cxx}")
    if(cxx) # one given by hand, which is not there
      set(cxx_name "${cxx} (GREET_${triple}_CXX)")
    endif()
    greet_missing(${name} "${cxx_name}")
    continue()
  endif()
  # Its strip, which its packages strip its programs with as they pack them (no build
  # strips): the GNU compiler's binutils beside it, or clang's own llvm-strip. Its build
  # is handed it, for cmake --install --strip.
  if(cxx MATCHES "clang[^/]*$")
    file(REAL_PATH ${cxx} real)
    get_filename_component(bin ${real} DIRECTORY)
    find_program(GREET_${triple}_STRIP llvm-strip HINTS ${bin} NO_DEFAULT_PATH)
    set(strip_name "llvm-strip (in ${bin})")
  else()
    find_program(GREET_${triple}_STRIP ${triple}-strip)
    set(strip_name ${triple}-strip)
  endif()
  if(NOT EXISTS "${GREET_${triple}_STRIP}")
    greet_missing(${name} "${strip_name}")
    continue()
  endif()
  set(GREET_${name}_STRIP ${GREET_${triple}_STRIP})
  list(APPEND args -DCMAKE_STRIP=${GREET_${name}_STRIP})
  if(GREET_${name}_LIBC STREQUAL musl)
    # this machine's musl-dev of the row's architecture, or another release's, which
    # tests/roots.sh fetches
    greet_libc_root(${name} libc_root)
    greet_musl_dir(${cxx} "${libc_root}" libc_dir)
    if(NOT EXISTS "${libc_dir}/rcrt1.o" AND libc_root)
      greet_missing(${name} "musl-dev:${GREET_${name}_DEB} of Debian ${GREET_${name}_LIBC_FROM}, which tests/all.sh fetches into ${libc_root} (as root, by tests/roots.sh)")
      continue()
    elseif(NOT EXISTS "${libc_dir}/rcrt1.o")
      greet_missing(${name} "musl of ${name}")
      continue()
    endif()
    set(notice "${libc_dir_NOTICE}")
    list(APPEND args -DGREET_LIBC=musl "-DGREET_MUSL_ROOT=${libc_root}" "-DGREET_MUSL_DIR=${libc_dir}"
      "-DGREET_MUSL_NOTICE=${notice}")
    set(GREET_${name}_MUSL_DIR "${libc_dir}")
    set(GREET_${name}_MUSL_NOTICE "${notice}")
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
    # what its README says of it, and its list of every .zip (as ARCHIVE=FOR|...)
    list(GET GREET_${name}_WINDOWS 0 windows_version)
    list(GET GREET_${name}_WINDOWS 1 windows_name)
    list(JOIN GREET_WINDOWS_ZIPS | windows_zips)
    list(APPEND args "-DGREET_WINDOWS_KIND=${GREET_${name}_KIND}"
      -DGREET_WINDOWS_VERSION=${windows_version} "-DGREET_WINDOWS_NAME=${windows_name}"
      "-DGREET_WINDOWS_ON=${GREET_${name}_ON}" "-DGREET_WINDOWS_UNDER=${GREET_${name}_TESTED}"
      "-DGREET_WINDOWS_ZIPS=${windows_zips}")
    list(APPEND args -DGREET_RC=${GREET_${triple}_RC} -DCMAKE_RC_FLAGS=
      -DGREET_AUTHENTICODE_CERTIFICATE=${GREET_AUTHENTICODE_CERTIFICATE}
      -DGREET_AUTHENTICODE_KEY=${GREET_AUTHENTICODE_KEY})
    if(GREET_AUTHENTICODE_CERTIFICATE)
      list(APPEND args -DGREET_OSSLSIGNCODE=${GREET_OSSLSIGNCODE})
    endif()
  endif()
  if(BUILD_TESTING)
    list(APPEND args -DGREET_QUICK_PAUSE_MS=${GREET_QUICK_PAUSE_MS})
  endif()
  if(NOT name IN_LIST asked)
    list(APPEND others "  ${name}: can be built here")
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
  # The flags of this machine's build (CXXFLAGS and LDFLAGS, as a distribution's build
  # exports them) are for its compiler and C library alone: another target's build
  # starts with none, for its programs and its libraries (the tests' DLL) alike.
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_GENERATOR ${sub_generator}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/cross.cmake ${args}
               -DCMAKE_BUILD_TYPE=${cross_type} -DBUILD_TESTING=${BUILD_TESTING}
               -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
               -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_SHARED_LINKER_FLAGS=
               -DCMAKE_MODULE_LINKER_FLAGS=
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

# The runner of each row that is built, or whose build it runs; a runner in a root runs
# through in-root.sh, by a script for each of its programs in build/runners/NAME.
set(GREET_ROOTS ${GREET_ROOTS} CACHE PATH "Where tests/all.sh makes the Debian roots of runners")
foreach(name ${GREET_TARGETS})
  set(runs ${GREET_${name}_RUNS})
  if(runs)
    set(GREET_${name}_MISSING ${GREET_${runs}_MISSING})
    set(GREET_${name}_DIR ${GREET_${runs}_DIR})
  endif()
  set(runner ${GREET_${name}_RUNNER})
  if(NOT GREET_${name}_DIR OR NOT runner)
    continue()
  endif()
  set(programs ${runner})
  if(GREET_${name}_SYSTEM STREQUAL Windows)
    # Wine's server keeps a prefix up: one for the whole run of the cases.
    list(APPEND programs wineserver)
  endif()
  set(root ${GREET_${name}_ROOT})
  if(root)
    list(GET root 0 1 root)
    list(JOIN root - root)
    set(root ${GREET_ROOTS}/${root})
    set(why "")
    if(EXISTS ${root}.failed)
      file(READ ${root}.failed why)
      string(STRIP "${why}" why)
    elseif(NOT EXISTS ${root}/.packages)
      set(why "its root is not made (${root}): tests/all.sh makes it, as root")
    endif()
    set(run "")
    foreach(program ${programs})
      if(NOT IS_ABSOLUTE ${program})
        set(program /usr/bin/${program})
      endif()
      get_filename_component(script ${program} NAME)
      set(script ${PROJECT_BINARY_DIR}/runners/${name}/${script})
      if(NOT why AND NOT EXISTS ${root}${program})
        set(why "${program} is not in its root (${root})")
      endif()
      set(words "")
      foreach(word "${PROJECT_SOURCE_DIR}/tests/in-root.sh" "${root}" "${PROJECT_BINARY_DIR}"
          "${program}")
        string(REPLACE "'" "'\\''" word "${word}") # each a word of sh, whatever it holds
        string(APPEND words " '${word}'")
      endforeach()
      file(WRITE ${script} "#!/bin/sh\nexec sh${words} \"$@\"\n")
      file(CHMOD ${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
        GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      list(APPEND run ${script})
    endforeach()
    if(why)
      # where the test setup could not make the root, it says why, and the cases skip
      set(why "${name} cannot run here: ${why}")
      if(GREET_EVERY_TARGET AND BUILD_TESTING AND NOT EXISTS ${root}.failed)
        message(FATAL_ERROR "${why}")
      endif()
      message(STATUS "${why}: its cases are skipped")
      set(GREET_${name}_CANNOT_RUN "${why}")
    endif()
  else()
    set(run "")
    foreach(program ${programs})
      string(MAKE_C_IDENTIFIER "${program}" id)
      find_program(GREET_RUNNER_${id} ${program})
      if(NOT EXISTS "${GREET_RUNNER_${id}}")
        greet_missing(${name} ${program})
        break()
      endif()
      list(APPEND run ${GREET_RUNNER_${id}})
    endforeach()
  endif()
  if(GREET_${name}_MISSING)
    set(GREET_${name}_CANNOT_RUN "${GREET_${name}_MISSING}")
    unset(GREET_${name}_MISSING)
  endif()
  if(NOT GREET_${name}_CANNOT_RUN)
    list(POP_FRONT run GREET_${name}_RUN GREET_${name}_WINESERVER)
  endif()
endforeach()
