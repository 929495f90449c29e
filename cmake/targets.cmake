# SPDX-License-Identifier: MIT
# The table of targets: everything that makes one target what it is, in one row. The
# build, the tests, the packages, the test setup's install list and the README's table
# of targets all take it from here.
#
#   NAME        as the tests and build/NAME call it; `linux` is this machine's own build
#   SYSTEM      Linux or Windows
#   TRIPLE      the cross compiler's target, the GNU prefix of its tools (none for this
#               machine's build)
#   CXX, RC     the names of its compiler and, for Windows, resource compiler: TRIPLE-g++
#               and TRIPLE-windres unless the row names others. Built by clang, a Windows
#               target links with lld and makes KERNEL32's import library with the
#               llvm-dlltool of that clang, and its images are read with its llvm-objdump
#   PROCESSOR   CMake's name of the processor, which names the .tar.gz
#   LIBC        musl, or none (no C runtime)
#   DEB         Debian's name of the architecture, for the .deb
#   RPM         RPM's name of the architecture, for the .rpm, where it is not PROCESSOR
#               (this machine's: CMake's name of its processor)
#   RUNNER      what runs its programs here (none: this kernel runs them)
#   WINEARCH    the Wine prefix's architecture, for a Windows target
#   NEEDS       the Debian packages it needs: its compiler first, then its C library,
#               its runner, and the tools its checks use
#   CANNOT      pairs of cases (a GoogleTest filter) its runner cannot run, and why
#   EXITS       pairs of a console event (ctrl_c, ctrl_break) and the exit code its runner
#               gives the process the event ends, where that is not Windows' own,
#               STATUS_CONTROL_C_EXIT (c000013a)
#   ROOT        where the runner is not this machine's: the Debian release and
#               architecture of the root it is installed in (which tests/all.sh makes),
#               then the packages installed there
#   RUNS        the row whose programs this one runs, with another runner: it builds and
#               packs nothing, and takes each field it leaves out from that row (a field
#               named with nothing after it is empty)
function(greet_target name)
  set(fields SYSTEM TRIPLE CXX RC PROCESSOR LIBC DEB RPM RUNNER WINEARCH NEEDS CANNOT EXITS ROOT
    RUNS)
  cmake_parse_arguments(PARSE_ARGV 1 row ""
    "SYSTEM;TRIPLE;CXX;RC;PROCESSOR;LIBC;DEB;RPM;RUNNER;WINEARCH;RUNS" "NEEDS;CANNOT;EXITS;ROOT")
  foreach(field ${fields})
    list(FIND row_KEYWORDS_MISSING_VALUES ${field} empty)
    if(row_RUNS AND NOT DEFINED row_${field} AND empty EQUAL -1)
      set(row_${field} "${GREET_${row_RUNS}_${field}}")
    endif()
    set(GREET_${name}_${field} "${row_${field}}" PARENT_SCOPE)
  endforeach()
  set(GREET_TARGETS ${GREET_TARGETS} ${name} PARENT_SCOPE)
endfunction()

set(GREET_TARGETS "")
if(NOT GREET_ROOTS AND DEFINED ENV{GREET_ROOTS})
  set(GREET_ROOTS $ENV{GREET_ROOTS}) # as tests/roots.sh reads it
elseif(NOT GREET_ROOTS)
  set(GREET_ROOTS /var/cache/greet/roots) # made by tests/all.sh, kept between runs
endif()
set(wine8 "Wine 8's console does not send Ctrl+Break: GenerateConsoleCtrlEvent refuses it")
greet_target(linux SYSTEM Linux LIBC musl
  NEEDS g++ musl-dev strace binutils valgrind)
greet_target(linux-i686 SYSTEM Linux TRIPLE i686-linux-gnu PROCESSOR i686 LIBC musl DEB i386
  NEEDS g++-i686-linux-gnu musl-dev:i386)
greet_target(linux-aarch64 SYSTEM Linux TRIPLE aarch64-linux-gnu PROCESSOR aarch64 LIBC musl
  DEB arm64 RUNNER qemu-aarch64-static
  NEEDS g++-aarch64-linux-gnu musl-dev:arm64 qemu-user-static)
greet_target(linux-armhf SYSTEM Linux TRIPLE arm-linux-gnueabihf PROCESSOR armhf LIBC musl
  DEB armhf RPM armv7hl RUNNER qemu-arm-static
  NEEDS g++-arm-linux-gnueabihf musl-dev:armhf qemu-user-static)
greet_target(linux-s390x SYSTEM Linux TRIPLE s390x-linux-gnu PROCESSOR s390x LIBC musl
  DEB s390x RUNNER qemu-s390x-static
  NEEDS g++-s390x-linux-gnu musl-dev:s390x qemu-user-static)
greet_target(linux-ppc64el SYSTEM Linux TRIPLE powerpc64le-linux-gnu PROCESSOR ppc64le LIBC musl
  DEB ppc64el RUNNER qemu-ppc64le-static
  NEEDS g++-powerpc64le-linux-gnu musl-dev:ppc64el qemu-user-static)
greet_target(windows SYSTEM Windows TRIPLE i686-w64-mingw32 PROCESSOR x86 LIBC none
  RUNNER wine WINEARCH win32
  NEEDS g++-mingw-w64-i686 wine wine32:i386
  CANNOT "*ctrl_break_*" "${wine8}" EXITS ctrl_c 00000000)
# Debian's wine runs a 64-bit program through start.exe, whose process keeps that name:
# Wine's 64-bit loader runs it as itself.
greet_target(windows-x86_64 SYSTEM Windows TRIPLE x86_64-w64-mingw32 PROCESSOR x86_64 LIBC none
  RUNNER /usr/lib/wine/wine64 WINEARCH win64
  NEEDS g++-mingw-w64-x86-64 wine64 wine
  CANNOT "*ctrl_break_*" "${wine8}" EXITS ctrl_c 00000000)
# Both Windows images again under Wine 10, from Debian 13: a second implementation of
# Windows, whose console ends a process by Ctrl+C as Windows does. It sends Ctrl+Break,
# but ends the process at once, without its handlers, and with exit code 1: there the
# Ctrl+Break cases show that the program ends, not that it leaves the event to Windows.
set(wine10 trixie amd64 wine wine64 wine32:i386)
greet_target(windows-wine10 RUNS windows RUNNER /usr/bin/wine ROOT ${wine10}
  NEEDS debootstrap CANNOT EXITS ctrl_break 00000001)
greet_target(windows-x86_64-wine10 RUNS windows-x86_64 RUNNER /usr/lib/wine/wine64 ROOT ${wine10}
  NEEDS debootstrap CANNOT EXITS ctrl_break 00000001)
# Debian's clang with lld and the mingw-w64 headers: Debian has no GNU cross compiler for
# it.
# It runs under Debian 12's Wine for arm64, in an arm64 root, through qemu: once its
# server is up, a start takes about a second.
greet_target(windows-arm64 SYSTEM Windows TRIPLE aarch64-w64-mingw32 CXX clang++
  RC llvm-windres-14 PROCESSOR ARM64 LIBC none
  RUNNER /usr/bin/wine WINEARCH win64 ROOT bookworm arm64 wine wine64
  NEEDS clang lld llvm-14 mingw-w64-common debootstrap qemu-user-static
  CANNOT "*ctrl_break_*" "${wine8}" EXITS ctrl_c 00000000)

# Run as a script (cmake -P cmake/targets.cmake packages|roots|readme), it prints the
# Debian packages that every row needs, the roots that runners need, or the README's
# table of targets.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  math(EXPR last "${CMAKE_ARGC} - 1")
  set(what ${CMAKE_ARGV${last}})
  set(out "")
  if(what STREQUAL packages)
    foreach(name ${GREET_TARGETS})
      list(APPEND out ${GREET_${name}_NEEDS})
    endforeach()
    list(REMOVE_DUPLICATES out)
    list(JOIN out " " out)
  elseif(what STREQUAL roots)
    # one line for each root: where it is, its release and architecture, then every
    # package it holds
    set(roots "")
    foreach(name ${GREET_TARGETS})
      if(GREET_${name}_ROOT)
        list(POP_FRONT GREET_${name}_ROOT release arch)
        string(MAKE_C_IDENTIFIER "${release}-${arch}" id)
        list(APPEND roots ${id})
        set(root_${id} ${release} ${arch})
        list(APPEND packages_${id} ${GREET_${name}_ROOT})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES roots)
    set(lines "")
    foreach(id ${roots})
      list(REMOVE_DUPLICATES packages_${id})
      list(JOIN root_${id} " " line)
      list(JOIN root_${id} - path)
      set(line "${GREET_ROOTS}/${path} ${line}")
      list(JOIN packages_${id} " " packages)
      list(APPEND lines "${line} ${packages}")
    endforeach()
    list(JOIN lines "\n" out)
  elseif(what STREQUAL readme)
    set(out "| target | compiler | C library | runs here under | packages | where its runner is not Windows |\n")
    string(APPEND out "| --- | --- | --- | --- | --- | --- |")
    foreach(name ${GREET_TARGETS})
      list(GET GREET_${name}_NEEDS 0 compiler)
      set(libc "${GREET_${name}_LIBC}")
      if(libc STREQUAL none)
        set(libc "no C runtime")
      endif()
      set(runner "${GREET_${name}_RUNNER}")
      if(NOT runner)
        set(runner "this kernel")
      endif()
      if(GREET_${name}_ROOT)
        list(GET GREET_${name}_ROOT 0 1 root)
        list(JOIN root " " root)
        set(runner "${runner} in a Debian ${root} root")
      endif()
      if(GREET_${name}_RUNS)
        set(compiler "`${GREET_${name}_RUNS}`'s build")
        set(packages "those of `${GREET_${name}_RUNS}`")
      elseif(GREET_${name}_SYSTEM STREQUAL Windows)
        set(packages ".zip")
      elseif(GREET_${name}_DEB)
        set(rpm ${GREET_${name}_RPM})
        if(NOT rpm)
          set(rpm ${GREET_${name}_PROCESSOR})
        endif()
        set(packages ".tar.gz, .deb (${GREET_${name}_DEB}), .rpm (${rpm})")
      else()
        set(packages ".tar.gz, .deb and .rpm (this machine's)")
      endif()
      set(cannot "")
      set(pairs ${GREET_${name}_CANNOT})
      while(pairs)
        list(POP_FRONT pairs cases why)
        list(APPEND cannot "`${cases}`: ${why}")
      endwhile()
      set(pairs ${GREET_${name}_EXITS})
      while(pairs)
        list(POP_FRONT pairs event code)
        list(APPEND cannot "`${event}` ends a process with exit code ${code}, not c000013a")
      endwhile()
      list(JOIN cannot "; " cannot)
      if(NOT cannot)
        set(cannot "nothing")
      endif()
      string(APPEND out "\n| `${name}` | ${compiler} | ${libc} | ${runner} | ${packages} | ${cannot} |")
    endforeach()
  else()
    message(FATAL_ERROR "usage: cmake -P cmake/targets.cmake packages|roots|readme")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${out}")
endif()
