# SPDX-License-Identifier: MIT
# The table of targets: everything that makes one target what it is, in one row. The
# build, the tests, the packages, the test setup's install list and the table of targets
# in doc/packaging.md all take it from here.
#
#   NAME        as the tests and build/NAME call it; `linux` is this machine's own build
#   SYSTEM      Linux or Windows
#   TRIPLE      the cross compiler's target, the GNU prefix of its tools (none for this
#               machine's build)
#   CXX, RC     the names of its compiler and, for Windows, resource compiler: TRIPLE-g++
#               and TRIPLE-windres unless the row names others. Built by clang, a Windows
#               target links with lld and makes KERNEL32's import library with the
#               llvm-dlltool of that clang, and its images are read with its llvm-objdump
#   PROCESSOR   CMake's name of the processor
#   LIBC        musl, or none (no C runtime)
#   LIBC_FROM   the Debian release its C library comes from, where this machine's release
#               has none for its architecture: tests/roots.sh fetches that release's
#               packages of it (musl-dev and musl of DEB) once, and unpacks them with
#               their dpkg record under GREET_ROOTS (greet_libc_root), where the build
#               finds it as it finds an installed one; NEEDS then names none of them
#   ARCHIVE     what names its .tar.gz or .zip, greet-VERSION-ARCHIVE, and CPack's package
#               of its build, where it is not SYSTEM-PROCESSOR: Windows names the
#               processor of its .zip its own way
#   DEB         Debian's name of the architecture, for the .deb
#   RPM         RPM's name of the architecture, for the .rpm, where it is not PROCESSOR
#   PACMAN      Arch Linux's name of the architecture, for its pacman package and the
#               PKGBUILD's arch=(); none where Arch has no port for it. `linux` pairs it
#               with this machine's Debian architecture (DEB=NAME), as it does OCI
#   OCI         the platform of its image in the container image, as OCI names it: Go's
#               name of the processor, with a variant where one processor has several
#               (armhf is ARMv7's)
#   WINGET, SCOOP  the architecture of its .zip, as winget and as scoop name it
#   KIND        what greet.exe is, as its Windows README says: "a KIND console program"
#   WINDOWS     the oldest Windows its image asks for, as its version (of the loader and
#               the subsystem) and its name: the first with every call the program makes
#               and its processor
#   ON          the Windows its .zip's README says greet.exe runs on: "It runs on ON."
#   FOR         the Windows its .zip is for, as the Windows README's list of .zips says
#   UNDER       the runner its README says greet.exe is tested under: that of its row and
#               of each row that RUNS it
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
# `linux`, this machine's build, names none of PROCESSOR, ARCHIVE, DEB, RPM, PACMAN and OCI: they
# are this machine's, which greet_this_machine asks it for, once (below).
function(greet_target name)
  set(one SYSTEM TRIPLE CXX RC PROCESSOR LIBC LIBC_FROM ARCHIVE DEB RPM PACMAN OCI WINGET SCOOP KIND ON FOR
    UNDER RUNNER WINEARCH RUNS)
  set(lists WINDOWS NEEDS CANNOT EXITS ROOT)
  cmake_parse_arguments(PARSE_ARGV 1 row "" "${one}" "${lists}")
  foreach(field ${one} ${lists})
    list(FIND row_KEYWORDS_MISSING_VALUES ${field} empty)
    if(row_RUNS AND NOT DEFINED row_${field} AND empty EQUAL -1 AND NOT field STREQUAL UNDER)
      set(row_${field} "${GREET_${row_RUNS}_${field}}")
    endif()
  endforeach()
  if(row_PROCESSOR AND NOT row_ARCHIVE)
    set(row_ARCHIVE ${row_SYSTEM}-${row_PROCESSOR})
  endif()
  if(row_SYSTEM STREQUAL Linux AND row_PROCESSOR AND NOT row_RPM)
    set(row_RPM ${row_PROCESSOR})
  endif()
  foreach(field ${one} ${lists})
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
greet_target(linux SYSTEM Linux LIBC musl OCI amd64=amd64 PACMAN amd64=x86_64
  NEEDS g++ musl-dev strace binutils valgrind)
greet_target(linux-i686 SYSTEM Linux TRIPLE i686-linux-gnu PROCESSOR i686 LIBC musl DEB i386
  PACMAN i686 OCI 386
  NEEDS g++-i686-linux-gnu musl-dev:i386)
greet_target(linux-aarch64 SYSTEM Linux TRIPLE aarch64-linux-gnu PROCESSOR aarch64 LIBC musl
  DEB arm64 PACMAN aarch64 OCI arm64/v8 RUNNER qemu-aarch64-static
  NEEDS g++-aarch64-linux-gnu musl-dev:arm64 qemu-user-static)
greet_target(linux-armhf SYSTEM Linux TRIPLE arm-linux-gnueabihf PROCESSOR armhf LIBC musl
  DEB armhf RPM armv7hl PACMAN armv7h OCI arm/v7 RUNNER qemu-arm-static
  NEEDS g++-arm-linux-gnueabihf musl-dev:armhf qemu-user-static)
greet_target(linux-s390x SYSTEM Linux TRIPLE s390x-linux-gnu PROCESSOR s390x LIBC musl
  DEB s390x OCI s390x RUNNER qemu-s390x-static
  NEEDS g++-s390x-linux-gnu musl-dev:s390x qemu-user-static)
greet_target(linux-ppc64el SYSTEM Linux TRIPLE powerpc64le-linux-gnu PROCESSOR ppc64le LIBC musl
  DEB ppc64el OCI ppc64le RUNNER qemu-ppc64le-static
  NEEDS g++-powerpc64le-linux-gnu musl-dev:ppc64el qemu-user-static)
# Debian 12 has no musl for riscv64, which Debian releases from 13 on: its cross compiler
# links Debian 13's, which tests/roots.sh fetches.
greet_target(linux-riscv64 SYSTEM Linux TRIPLE riscv64-linux-gnu PROCESSOR riscv64 LIBC musl
  LIBC_FROM trixie DEB riscv64 PACMAN riscv64 OCI riscv64 RUNNER qemu-riscv64-static
  NEEDS g++-riscv64-linux-gnu qemu-user-static)
greet_target(windows SYSTEM Windows TRIPLE i686-w64-mingw32 PROCESSOR x86 LIBC none
  ARCHIVE win32 WINGET x86 SCOOP 32bit KIND 32-bit WINDOWS 4.0 "Windows NT 4.0"
  ON "any 32-bit Windows, and on 64-bit Windows as a 32-bit process"
  FOR "any Windows from NT 4.0 on, 32-bit or 64-bit"
  UNDER "Wine 8" RUNNER wine WINEARCH win32
  NEEDS g++-mingw-w64-i686 wine wine32:i386
  CANNOT "*ctrl_break_*" "${wine8}" EXITS ctrl_c 00000000)
# Debian's wine runs a 64-bit program through start.exe, whose process keeps that name:
# Wine's 64-bit loader runs it as itself.
greet_target(windows-x86_64 SYSTEM Windows TRIPLE x86_64-w64-mingw32 PROCESSOR x86_64 LIBC none
  ARCHIVE win64 WINGET x64 SCOOP 64bit KIND 64-bit
  WINDOWS 5.2 "Windows XP x64 Edition or Server 2003"
  ON "64-bit Windows, also where the 32-bit subsystem is removed"
  FOR "64-bit Windows on x86-64 processors"
  UNDER "Wine 8" RUNNER /usr/lib/wine/wine64 WINEARCH win64
  NEEDS g++-mingw-w64-x86-64 wine64 wine
  CANNOT "*ctrl_break_*" "${wine8}" EXITS ctrl_c 00000000)
# Both Windows images again under Wine 10, from Debian 13: a second implementation of
# Windows, whose console ends a process by Ctrl+C as Windows does. It sends Ctrl+Break,
# but ends the process at once, without its handlers, and with exit code 1: there the
# Ctrl+Break cases show that the program ends, not that it leaves the event to Windows.
set(wine10 trixie amd64 wine wine64 wine32:i386)
greet_target(windows-wine10 RUNS windows RUNNER /usr/bin/wine ROOT ${wine10} UNDER "Wine 10"
  NEEDS debootstrap CANNOT EXITS ctrl_break 00000001)
greet_target(windows-x86_64-wine10 RUNS windows-x86_64 RUNNER /usr/lib/wine/wine64 ROOT ${wine10}
  UNDER "Wine 10" NEEDS debootstrap CANNOT EXITS ctrl_break 00000001)
# Debian's clang with lld and the mingw-w64 headers: Debian has no GNU cross compiler for
# it.
# It runs under Debian 12's Wine for arm64, in an arm64 root, through qemu: once its
# server is up, a start takes about a second.
greet_target(windows-arm64 SYSTEM Windows TRIPLE aarch64-w64-mingw32 CXX clang++
  RC llvm-windres-14 PROCESSOR ARM64 LIBC none
  ARCHIVE win-arm64 WINGET arm64 SCOOP arm64 KIND "64-bit ARM64"
  WINDOWS 10.0 "Windows 10 on ARM" ON "Windows 10 and 11 on ARM64 processors"
  FOR "Windows 10 and 11 on ARM64 processors"
  UNDER "Wine 8 for ARM64" RUNNER /usr/bin/wine WINEARCH win64 ROOT bookworm arm64 wine wine64
  NEEDS clang lld llvm llvm-14 mingw-w64-common debootstrap qemu-user-static
  CANNOT "*ctrl_break_*" "${wine8}" EXITS ctrl_c 00000000)

# Where a row's C library of another release is unpacked, with its dpkg record
# (ROOT/var/lib/dpkg): one folder for each release, C library and architecture, which
# tests/roots.sh fetches and the build links against. Empty for a row whose C library
# is this machine's.
function(greet_libc_root name out)
  set(root "")
  if(GREET_${name}_LIBC_FROM)
    set(root "${GREET_ROOTS}/${GREET_${name}_LIBC}-${GREET_${name}_LIBC_FROM}-${GREET_${name}_DEB}")
  endif()
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# This machine's build: its processor is CMake's name of it, its Debian architecture
# dpkg's (none where dpkg is not installed: no .deb, and no image), and its OCI platform
# that of the row of the same Debian architecture, or else the one its own row pairs
# with that architecture (DEB=PLATFORM), for a machine of no other row's architecture.
# Asked here alone, as the build on this machine configures, for every use of them.
function(greet_this_machine name)
  set(processor ${CMAKE_SYSTEM_PROCESSOR})
  set(deb "")
  find_program(GREET_DPKG dpkg)
  if(GREET_DPKG)
    execute_process(COMMAND ${GREET_DPKG} --print-architecture
      OUTPUT_VARIABLE deb OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(oci "")
  foreach(pair ${GREET_${name}_OCI})
    if(deb AND pair MATCHES "^${deb}=(.+)$")
      set(oci ${CMAKE_MATCH_1})
    endif()
  endforeach()
  foreach(row ${GREET_TARGETS})
    if(deb AND GREET_${row}_TRIPLE AND GREET_${row}_DEB STREQUAL deb)
      set(oci ${GREET_${row}_OCI})
    endif()
  endforeach()
  set(GREET_${name}_PROCESSOR ${processor} PARENT_SCOPE)
  set(GREET_${name}_ARCHIVE ${GREET_${name}_SYSTEM}-${processor} PARENT_SCOPE)
  set(GREET_${name}_DEB "${deb}" PARENT_SCOPE)
  set(GREET_${name}_RPM ${processor} PARENT_SCOPE)
  set(GREET_${name}_OCI "${oci}" PARENT_SCOPE)
  # Arch's name, as the OCI platform: of the row of this Debian architecture, or its own
  # row's pair
  set(pacman "")
  foreach(pair ${GREET_${name}_PACMAN})
    if(deb AND pair MATCHES "^${deb}=(.+)$")
      set(pacman ${CMAKE_MATCH_1})
    endif()
  endforeach()
  foreach(row ${GREET_TARGETS})
    if(deb AND GREET_${row}_TRIPLE AND GREET_${row}_DEB STREQUAL deb)
      set(pacman "${GREET_${row}_PACMAN}")
    endif()
  endforeach()
  set(GREET_${name}_PACMAN "${pacman}" PARENT_SCOPE)
endfunction()
# Every Arch name of the table, for the PKGBUILD's arch=(): a PKGBUILD builds natively,
# on each of them.
set(GREET_PACMAN_ARCHS "")
foreach(name ${GREET_TARGETS})
  foreach(pair ${GREET_${name}_PACMAN})
    string(REGEX REPLACE "^.*=" "" arch "${pair}")
    list(APPEND GREET_PACMAN_ARCHS ${arch})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES GREET_PACMAN_ARCHS)

# What the table says across its rows. Each .zip of a Windows row, in the table's order,
# as ARCHIVE=FOR, for the Windows README's list of them; and for each Windows row, what
# its greet.exe is tested under: its own runner and those of the rows that run it, as
# "A, B and C".
set(GREET_WINDOWS_ZIPS "")
foreach(name ${GREET_TARGETS})
  if(NOT GREET_${name}_SYSTEM STREQUAL Windows OR GREET_${name}_RUNS)
    continue()
  endif()
  list(APPEND GREET_WINDOWS_ZIPS "${GREET_${name}_ARCHIVE}=${GREET_${name}_FOR}")
  set(under "")
  foreach(row ${GREET_TARGETS})
    if(row STREQUAL name OR GREET_${row}_RUNS STREQUAL name)
      list(APPEND under "${GREET_${row}_UNDER}")
    endif()
  endforeach()
  list(POP_BACK under last)
  list(JOIN under ", " under)
  if(under)
    set(last "${under} and ${last}")
  endif()
  set(GREET_${name}_TESTED "${last}")
endforeach()
if(NOT CMAKE_SCRIPT_MODE_FILE)
  greet_this_machine(linux)
endif()

# Run as a script (cmake -P cmake/targets.cmake packages|roots|libcs|readme), it prints
# the Debian packages that every row needs, the roots that runners need, the C libraries
# to fetch from other releases, or doc/packaging.md's table of targets.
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
  elseif(what STREQUAL libcs)
    # one line for each C library of another release: where it goes, its release and
    # architecture, then its packages (musl's headers and archive are in musl-dev, which
    # needs musl of the same version)
    set(lines "")
    foreach(name ${GREET_TARGETS})
      greet_libc_root(${name} root)
      if(root AND GREET_${name}_LIBC STREQUAL musl AND NOT GREET_${name}_RUNS)
        set(arch ${GREET_${name}_DEB})
        list(APPEND lines "${root} ${GREET_${name}_LIBC_FROM} ${arch} musl-dev:${arch} musl:${arch}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES lines)
    list(JOIN lines "\n" out)
  elseif(what STREQUAL readme)
    set(out "| target | compiler | C library | runs here under | packages | where its runner is not Windows |\n")
    string(APPEND out "| --- | --- | --- | --- | --- | --- |")
    foreach(name ${GREET_TARGETS})
      list(GET GREET_${name}_NEEDS 0 compiler)
      set(libc "${GREET_${name}_LIBC}")
      if(libc STREQUAL none)
        set(libc "no C runtime")
      elseif(GREET_${name}_LIBC_FROM)
        set(libc "${libc}, Debian ${GREET_${name}_LIBC_FROM}'s")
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
        set(packages ".zip (`${GREET_${name}_ARCHIVE}`; winget ${GREET_${name}_WINGET}, scoop ${GREET_${name}_SCOOP})")
      elseif(GREET_${name}_DEB)
        set(packages ".tar.gz (`${GREET_${name}_ARCHIVE}`), .deb (${GREET_${name}_DEB}), .rpm (${GREET_${name}_RPM}), image (${GREET_${name}_OCI})")
      else()
        set(packages ".tar.gz, .deb, .rpm and image (this machine's)")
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
    message(FATAL_ERROR "usage: cmake -P cmake/targets.cmake packages|roots|libcs|readme")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${out}")
endif()
