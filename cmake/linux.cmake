# SPDX-License-Identifier: MIT
# Linux: a static PIE against musl when it is installed, the smallest and quickest to
# start of the C libraries here; else static glibc, so greet still runs anywhere.
# GREET_LIBC=glibc links dynamically, as the sanitizers need. The build strips nothing,
# so that a distribution's debug symbols are there to split off: `cmake --install
# --strip` strips, and the packages made of the build strip as they pack it.
# Where musl is for COMPILER, in ROOT (this machine's where it is empty), as each system
# installs it: OUT its folder of libc.a and the start files, OUT_INCLUDE its headers and
# OUT_NOTICE its license notice (each empty where none is found). Asked, in turn:
# - Debian's and Ubuntu's multiarch folders (musl-dev), of the compiler's architecture:
#   x86_64-linux-gnu's musl is x86_64-linux-musl, in /usr/lib and /usr/include;
# - a compiler that builds for musl itself (Alpine's, whose C library it is): where it
#   finds rcrt1.o and <stdio.h>;
# - Fedora's, a root of musl's own named by the processor, with the compiler's multilib
#   folder: /usr/x86_64-linux-musl/lib64 and /usr/x86_64-linux-musl/include;
# - the musl-gcc wrapper, where it wraps a compiler of this build's machine: the folders
#   its specs file gives the compiler (-L for the library, the first -isystem for the
#   headers), wherever the system put them (Arch: /usr/lib/musl/lib and
#   /usr/lib/musl/include).
# The notice is musl's COPYRIGHT where the system keeps it: Debian's
# /usr/share/doc/musl-dev/copyright, Arch's /usr/share/licenses/musl/COPYRIGHT, Fedora's
# /usr/share/licenses/musl-libc/COPYRIGHT (of the package that musl-devel needs).
function(greet_musl_dir compiler root out)
  set(dir "")
  set(include "")
  execute_process(COMMAND ${compiler} -print-multiarch
    OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${compiler} -dumpmachine
    OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE gnu musl musl_arch "${multiarch}")
  # Debian's musl keeps its own name where glibc's names an ABI musl has no other of:
  # mips64el-linux-gnuabi64's musl is mips64el-linux-musl
  if(NOT EXISTS "${root}/usr/lib/${musl_arch}/rcrt1.o")
    string(REGEX REPLACE "-muslabi64$" "-musl" musl_arch "${musl_arch}")
  endif()
  # Fedora's musl-devel and musl-libc-static: a root of musl's own in /usr, named by the
  # processor as musl names it, with the library folder of the compiler's multilib
  # (x86_64-linux-musl/lib64)
  string(REGEX REPLACE "-.*" "" cpu "${machine}")
  string(REGEX REPLACE "^i[3-6]86$" i386 cpu "${cpu}")
  string(REPLACE ppc64le powerpc64le cpu "${cpu}")
  execute_process(COMMAND ${compiler} -print-multi-os-directory
    OUTPUT_VARIABLE multilib OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  get_filename_component(multilib "${multilib}" NAME)
  set(fedora "${root}/usr/${cpu}-linux-musl")
  if(musl_arch AND EXISTS "${root}/usr/lib/${musl_arch}/rcrt1.o")
    set(dir "${root}/usr/lib/${musl_arch}")
    set(include "${root}/usr/include/${musl_arch}")
  elseif(cpu AND multilib AND EXISTS "${fedora}/${multilib}/rcrt1.o")
    set(dir "${fedora}/${multilib}")
    set(include "${fedora}/include")
  elseif(NOT root AND machine MATCHES "-musl")
    execute_process(COMMAND ${compiler} -print-file-name=rcrt1.o
      OUTPUT_VARIABLE start OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/greet-musl-probe.c)
    file(WRITE ${probe} "#include <stdio.h>\n")
    execute_process(COMMAND ${compiler} -x c -M ${probe}
      OUTPUT_VARIABLE depends ERROR_QUIET)
    file(REMOVE ${probe})
    if(IS_ABSOLUTE "${start}" AND EXISTS "${start}"
        AND depends MATCHES "[ \t\n](/[^ \t\n]*)/stdio\\.h")
      get_filename_component(dir "${start}" DIRECTORY)
      set(include "${CMAKE_MATCH_1}")
    endif()
  elseif(NOT root)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
      OUTPUT_VARIABLE own OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    find_program(GREET_MUSL_GCC musl-gcc DOC "musl's compiler wrapper, whose specs say where musl is")
    if(GREET_MUSL_GCC AND machine STREQUAL own AND NOT CMAKE_CROSSCOMPILING)
      file(READ "${GREET_MUSL_GCC}" wrapper LIMIT 4096)
      if(wrapper MATCHES "-specs[ =]\"?([^\" \n]+)")
        set(specs "${CMAKE_MATCH_1}")
        if(EXISTS "${specs}")
          file(READ "${specs}" spec_text)
          if(spec_text MATCHES "-L([^ \n]+)")
            set(dir "${CMAKE_MATCH_1}")
          endif()
          if(spec_text MATCHES "-isystem ([^ \n]+)")
            set(include "${CMAKE_MATCH_1}")
          endif()
        endif()
      endif()
    endif()
    if(NOT EXISTS "${dir}/rcrt1.o")
      set(dir "")
      set(include "")
    endif()
  endif()
  set(notice "")
  if(dir)
    foreach(file "${root}/usr/share/doc/musl-dev/copyright"
        "${root}/usr/share/licenses/musl/COPYRIGHT" "${root}/usr/share/licenses/musl-libc/COPYRIGHT")
      if(EXISTS "${file}")
        set(notice "${file}")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
  set(${out}_INCLUDE "${include}" PARENT_SCOPE)
  set(${out}_NOTICE "${notice}" PARENT_SCOPE)
endfunction()
# A musl of another Debian release is unpacked in a folder of its own, with its headers,
# archive and notice where musl-dev puts them (tests/roots.sh fetches it for a row that
# takes it from there).
set(GREET_MUSL_ROOT "" CACHE PATH
  "The folder musl-dev is unpacked in, with its dpkg record (empty: this machine's musl-dev)")
# Each of these left empty is found again at every configure: a folder first configured
# without musl takes it up once musl is installed.
set(GREET_MUSL_DIR "" CACHE PATH "Where musl's libc.a and start files are (empty: found)")
set(GREET_MUSL_INCLUDE "" CACHE PATH "Where musl's headers are (empty: found)")
set(GREET_MUSL_NOTICE "" CACHE FILEPATH "musl's license notice (empty: found)")
greet_musl_dir(${CMAKE_CXX_COMPILER} "${GREET_MUSL_ROOT}" musl_found)
set(musl_DIR "${GREET_MUSL_DIR}")
set(musl_INCLUDE "${GREET_MUSL_INCLUDE}")
set(musl_NOTICE "${GREET_MUSL_NOTICE}")
if(NOT musl_DIR)
  set(musl_DIR "${musl_found}")
endif()
# (the headers and the notice found are those of the musl found, not of one given)
if(NOT musl_INCLUDE AND musl_DIR STREQUAL musl_found)
  set(musl_INCLUDE "${musl_found_INCLUDE}")
endif()
if(NOT musl_NOTICE AND musl_DIR STREQUAL musl_found)
  set(musl_NOTICE "${musl_found_NOTICE}")
endif()
# glibc's license notices, for a static glibc, where Debian (libc6) and Arch and Fedora
# (glibc: the LGPL and the licenses of the code under others) keep them.
set(GREET_GLIBC_NOTICE "" CACHE STRING
  "glibc's license notices, a list of files (empty: found)")
set(glibc_notice "${GREET_GLIBC_NOTICE}")
if(NOT glibc_notice AND EXISTS /usr/share/doc/libc6/copyright)
  set(glibc_notice /usr/share/doc/libc6/copyright)
elseif(NOT glibc_notice AND EXISTS /usr/share/licenses/glibc/COPYING.LIB)
  set(glibc_notice /usr/share/licenses/glibc/COPYING.LIB)
  if(EXISTS /usr/share/licenses/glibc/LICENSES)
    list(APPEND glibc_notice /usr/share/licenses/glibc/LICENSES)
  endif()
endif()
set(GREET_LIBC "" CACHE STRING
  "C library of greet: musl, glibc-static or glibc; empty for musl where it is installed, else glibc-static")
set_property(CACHE GREET_LIBC PROPERTY STRINGS "" musl glibc-static glibc)
# Left empty, the choice is made at every configure.
if(GREET_LIBC AND NOT GREET_LIBC MATCHES "^(musl|glibc-static|glibc)$")
  message(FATAL_ERROR "GREET_LIBC is ${GREET_LIBC}: it is musl, glibc-static, glibc or empty")
elseif(GREET_LIBC STREQUAL musl AND NOT EXISTS "${musl_DIR}/rcrt1.o")
  message(FATAL_ERROR "GREET_LIBC is musl, but no musl was found (${musl_DIR}): install "
    "musl's development files, or set GREET_MUSL_DIR to the folder of its libc.a and "
    "GREET_MUSL_INCLUDE to its headers")
elseif(GREET_LIBC)
  set(greet_libc ${GREET_LIBC})
elseif(EXISTS "${musl_DIR}/rcrt1.o")
  set(greet_libc musl)
else()
  set(greet_libc glibc-static)
  message(STATUS "musl not found (musl-dev; GREET_MUSL_DIR): greet links statically against glibc")
endif()
# The static greet carries its C library's code, whose notice the install holds beside
# greet's: a build that cannot find it says so now, not at the install.
if(greet_libc STREQUAL musl AND NOT EXISTS "${musl_NOTICE}")
  message(FATAL_ERROR "greet is linked against musl (${musl_DIR}), whose license notice "
    "(its COPYRIGHT) was not found: set GREET_MUSL_NOTICE to the file")
elseif(greet_libc STREQUAL musl AND NOT musl_INCLUDE)
  message(FATAL_ERROR "musl's headers were not found beside ${musl_DIR}: set "
    "GREET_MUSL_INCLUDE to the folder of its stdio.h")
elseif(greet_libc STREQUAL glibc-static AND NOT glibc_notice)
  message(FATAL_ERROR "greet is linked statically against glibc, since no musl was found, "
    "and glibc's license notice was not found either (/usr/share/doc/libc6/copyright, "
    "/usr/share/licenses/glibc/COPYING.LIB): install musl's development files, set "
    "GREET_MUSL_DIR to where musl is, or set GREET_GLIBC_NOTICE to glibc's notices")
endif()
foreach(file ${glibc_notice})
  if(greet_libc STREQUAL glibc-static AND NOT EXISTS "${file}")
    message(FATAL_ERROR "GREET_GLIBC_NOTICE names ${file}, which does not exist")
  endif()
endforeach()
# What the rest of the build reads: the musl and the notices found, or given.
set(GREET_MUSL_DIR "${musl_DIR}")
set(GREET_MUSL_NOTICE "${musl_NOTICE}")
set(GREET_GLIBC_NOTICE "${glibc_notice}")

target_compile_options(greet-platform INTERFACE -fPIE -fstack-protector-strong)
# One read-execute segment for headers, code and constants: fewer pages to map at exec.
target_link_options(greet-platform INTERFACE -Wl,-z,relro,-z,now,-z,noexecstack,-z,noseparate-code)

if(greet_libc STREQUAL musl)
  foreach(file include crtbeginS.o crtendS.o libgcc.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
      OUTPUT_VARIABLE gcc_${file} OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  target_compile_options(greet-platform INTERFACE
    -nostdinc "SHELL:-isystem ${musl_INCLUDE}" "SHELL:-isystem ${gcc_include}")
  # --no-dynamic-linker: the ARM compiler driver asks for a loader even with -static-pie.
  target_link_options(greet-platform INTERFACE -static-pie -nostdlib -Wl,--no-dynamic-linker
    ${GREET_MUSL_DIR}/rcrt1.o ${GREET_MUSL_DIR}/crti.o ${gcc_crtbeginS.o})
  # In the compiler driver's order: libgcc and the C library as one group, since each
  # may need the other (ARM's division by zero raises a signal through the C library).
  target_link_libraries(greet-platform INTERFACE -Wl,--start-group ${gcc_libgcc.a}
    ${GREET_MUSL_DIR}/libc.a -Wl,--end-group ${gcc_crtendS.o} ${GREET_MUSL_DIR}/crtn.o)
  # musl before 1.2.4 applies no packed relative relocations (DT_RELR) at start, and a
  # program linked with them dies before its first line: a distribution's LDFLAGS that
  # ask for them (Fedora's -z pack-relative-relocs) are undone after them, since the
  # link options follow CMAKE_EXE_LINKER_FLAGS. greet has a handful of relocations, and
  # they cost it nothing.
  # A linker that packs none for this processor says it ignores the option, and is not
  # given it.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,nopack-relative-relocs)
  check_cxx_source_compiles("int main() { return 0; }" GREET_LINKER_UNPACKS_RELOCATIONS
    FAIL_REGEX "relative-relocs ignored")
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(GREET_LINKER_UNPACKS_RELOCATIONS)
    target_link_options(greet-platform INTERFACE -Wl,-z,nopack-relative-relocs)
  endif()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  if("${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${type}}" MATCHES "pack-relative-relocs")
    message(STATUS "the linker flags ask for packed relative relocations "
      "(-z pack-relative-relocs), which musl does not apply before 1.2.4: greet is linked "
      "with -z nopack-relative-relocs after them")
  endif()
  # A musl of another Debian release was compiled by a newer toolchain, whose debug
  # information this machine's linker may not read (riscv64's ULEB128 relocations crash
  # GNU ld 2.40): greet is linked without debug sections, which it is not built with.
  if(GREET_MUSL_ROOT)
    target_link_options(greet-platform INTERFACE -Wl,--strip-debug)
  endif()
  # What greet carries of others' code, for the SBOM of each package: NAME|LICENSE|ARCHIVE
  file(CONFIGURE OUTPUT static-libraries.txt CONTENT "musl|MIT|${GREET_MUSL_DIR}/libc.a\n")
elseif(greet_libc STREQUAL glibc-static)
  target_link_options(greet-platform INTERFACE -static-pie)
else()
  target_link_options(greet-platform INTERFACE -pie)
endif()

# A development build that checks the program as it runs: GREET_LIBC=glibc and, for
# example, GREET_SANITIZE=address,undefined (the sanitize preset).
set(GREET_SANITIZE "" CACHE STRING "Sanitizers to build greet with (needs GREET_LIBC=glibc)")
if(GREET_SANITIZE AND NOT greet_libc STREQUAL glibc)
  message(FATAL_ERROR "GREET_SANITIZE is ${GREET_SANITIZE}, and the sanitizers' runtimes "
    "are shared libraries of glibc, which greet linked against ${greet_libc} cannot load: "
    "set GREET_LIBC=glibc too (the sanitize preset sets both)")
elseif(GREET_SANITIZE)
  target_compile_options(greet-platform INTERFACE -fsanitize=${GREET_SANITIZE}
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(greet-platform INTERFACE -fsanitize=${GREET_SANITIZE})
endif()
