# SPDX-License-Identifier: MIT
# The table of targets: everything that makes one target what it is, in one row. The
# build, the tests, the packages, the test setup's install list and the README's table
# of targets all take it from here.
#
#   NAME        as the tests and build/NAME call it; `linux` is this machine's own build
#   SYSTEM      Linux or Windows
#   TRIPLE      the GNU cross compiler's prefix (none for this machine's build)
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
function(greet_target name)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "SYSTEM;TRIPLE;PROCESSOR;LIBC;DEB;RPM;RUNNER;WINEARCH"
    "NEEDS;CANNOT")
  foreach(field SYSTEM TRIPLE PROCESSOR LIBC DEB RPM RUNNER WINEARCH NEEDS CANNOT)
    set(GREET_${name}_${field} "${row_${field}}" PARENT_SCOPE)
  endforeach()
  set(GREET_TARGETS ${GREET_TARGETS} ${name} PARENT_SCOPE)
endfunction()

set(GREET_TARGETS "")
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
  CANNOT "*ctrl_break_*" "${wine8}")
# Debian's wine runs a 64-bit program through start.exe, whose process keeps that name:
# Wine's 64-bit loader runs it as itself.
greet_target(windows-x86_64 SYSTEM Windows TRIPLE x86_64-w64-mingw32 PROCESSOR x86_64 LIBC none
  RUNNER /usr/lib/wine/wine64 WINEARCH win64
  NEEDS g++-mingw-w64-x86-64 wine64 wine
  CANNOT "*ctrl_break_*" "${wine8}")

# Run as a script (cmake -P cmake/targets.cmake packages|readme), it prints the Debian
# packages that every row needs, or the README's table of targets.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(what ${CMAKE_ARGV3})
  set(out "")
  if(what STREQUAL packages)
    foreach(name ${GREET_TARGETS})
      list(APPEND out ${GREET_${name}_NEEDS})
    endforeach()
    list(REMOVE_DUPLICATES out)
    list(JOIN out " " out)
  elseif(what STREQUAL readme)
    set(out "| target | compiler | C library | runs here under | packages | its runner cannot run |\n")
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
      if(GREET_${name}_SYSTEM STREQUAL Windows)
        set(packages ".zip")
      elseif(GREET_${name}_DEB)
        set(packages ".tar.gz, .deb (${GREET_${name}_DEB})")
      else()
        set(packages ".tar.gz, .deb (this machine's)")
      endif()
      set(cannot "")
      set(pairs ${GREET_${name}_CANNOT})
      while(pairs)
        list(POP_FRONT pairs cases why)
        list(APPEND cannot "`${cases}`: ${why}")
      endwhile()
      list(JOIN cannot "; " cannot)
      if(NOT cannot)
        set(cannot "nothing")
      endif()
      string(APPEND out "\n| `${name}` | ${compiler} | ${libc} | ${runner} | ${packages} | ${cannot} |")
    endforeach()
  else()
    message(FATAL_ERROR "usage: cmake -P cmake/targets.cmake packages|readme")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${out}")
endif()
