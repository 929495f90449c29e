# SPDX-FileCopyrightText: 2026 the greet authors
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
#   ELF         the machine of its programs' ELF header, as elf.h names it (EM_...)
#   PE          the machine of its images' PE header, as winnt.h names it
#               (IMAGE_FILE_MACHINE_...)
#   WINGET, SCOOP  the architecture of its .zip, as winget and as scoop name it
#   MSI         the platform of its MSI, as the MSI's summary information names it (Intel,
#               x64; wixl's architecture in lower case), for a Windows row that has one
#   PROGRAMFILES  the folder property its MSI installs under: ProgramFilesFolder, or
#               ProgramFiles64Folder for a 64-bit program
#   KIND        what greet.exe is, as its Windows README says: "a KIND console program"
#   WINDOWS     the oldest Windows its image asks for, as its version (of the loader and
#               the subsystem) and its name: the first with every call the program makes
#               and its processor
#   RUNS_ON     the Windows its .zip's README says greet.exe runs on: "It runs on RUNS_ON."
#   ZIP_FOR     the Windows its .zip is for, as the Windows README's list of .zips says
#   UNDER       the runner its README says greet.exe is tested under: that of its row and
#               of each row that RUNS it
#   RUNNER      what runs its programs here (none: this kernel runs them)
#   NATIVE      the Debian architectures of the machines whose kernel runs its programs
#               itself, where RUNNER names what runs them on every other machine
#   WINEARCH    the Wine prefix's architecture, for a Windows target
#   NEEDS       the Debian packages that build it: its compiler first, then its C
#               library and the tools its checks use
#   RUNNER_NEEDS  the Debian packages its runner needs on this machine, where it has one
#               (see NATIVE): what runs its programs, or the emulator of its root's
#               architecture (a root is made by debootstrap, which the test setup installs
#               for every ROOT). Its cases want them; its build and packages do not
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
# `linux`, this machine's build, names none of PROCESSOR, ARCHIVE, DEB, RPM, PACMAN, OCI
# and ELF: they are this machine's, which greet_this_machine asks it for, once (below).
function(greet_target name)
  set(one SYSTEM TRIPLE CXX RC PROCESSOR LIBC LIBC_FROM ARCHIVE DEB RPM PACMAN OCI ELF PE WINGET
    SCOOP MSI PROGRAMFILES KIND RUNS_ON ZIP_FOR UNDER RUNNER WINEARCH RUNS)
  set(lists WINDOWS NEEDS RUNNER_NEEDS CANNOT EXITS ROOT NATIVE)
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
greet_target(linux SYSTEM Linux LIBC musl OCI amd64=amd64 ELF amd64=EM_X86_64 PACMAN amd64=x86_64
  NEEDS g++ musl-dev strace binutils valgrind)
greet_target(linux-i686 SYSTEM Linux TRIPLE i686-linux-gnu PROCESSOR i686 LIBC musl DEB i386
  PACMAN i686 OCI 386 ELF EM_386 RUNNER qemu-i386-static NATIVE amd64 i386
  NEEDS g++-i686-linux-gnu musl-dev:i386 RUNNER_NEEDS qemu-user-static)
greet_target(linux-aarch64 SYSTEM Linux TRIPLE aarch64-linux-gnu PROCESSOR aarch64 LIBC musl
  DEB arm64 PACMAN aarch64 OCI arm64/v8 ELF EM_AARCH64 RUNNER qemu-aarch64-static
  NEEDS g++-aarch64-linux-gnu musl-dev:arm64 RUNNER_NEEDS qemu-user-static)
greet_target(linux-armhf SYSTEM Linux TRIPLE arm-linux-gnueabihf PROCESSOR armhf LIBC musl
  DEB armhf RPM armv7hl PACMAN armv7h OCI arm/v7 ELF EM_ARM RUNNER qemu-arm-static
  NEEDS g++-arm-linux-gnueabihf musl-dev:armhf RUNNER_NEEDS qemu-user-static)
greet_target(linux-s390x SYSTEM Linux TRIPLE s390x-linux-gnu PROCESSOR s390x LIBC musl
  DEB s390x OCI s390x ELF EM_S390 RUNNER qemu-s390x-static
  NEEDS g++-s390x-linux-gnu musl-dev:s390x RUNNER_NEEDS qemu-user-static)
greet_target(linux-ppc64el SYSTEM Linux TRIPLE powerpc64le-linux-gnu PROCESSOR ppc64le LIBC musl
  DEB ppc64el OCI ppc64le ELF EM_PPC64 RUNNER qemu-ppc64le-static
  NEEDS g++-powerpc64le-linux-gnu musl-dev:ppc64el RUNNER_NEEDS qemu-user-static)
# ARMv5TE with soft float, Debian's armel: its OCI platform is Go's GOARM=5, arm/v5.
greet_target(linux-armel SYSTEM Linux TRIPLE arm-linux-gnueabi PROCESSOR armel LIBC musl
  DEB armel RPM armv5tel OCI arm/v5 ELF EM_ARM RUNNER qemu-arm-static
  NEEDS g++-arm-linux-gnueabi musl-dev:armel RUNNER_NEEDS qemu-user-static)
greet_target(linux-mipsel SYSTEM Linux TRIPLE mipsel-linux-gnu PROCESSOR mipsel LIBC musl
  DEB mipsel OCI mipsle ELF EM_MIPS RUNNER qemu-mipsel-static
  NEEDS g++-mipsel-linux-gnu musl-dev:mipsel RUNNER_NEEDS qemu-user-static)
greet_target(linux-mips64el SYSTEM Linux TRIPLE mips64el-linux-gnuabi64 PROCESSOR mips64el LIBC musl
  DEB mips64el OCI mips64le ELF EM_MIPS RUNNER qemu-mips64el-static
  NEEDS g++-mips64el-linux-gnuabi64 musl-dev:mips64el RUNNER_NEEDS qemu-user-static)
# Debian 12 has no musl for riscv64, which Debian releases from 13 on: its cross compiler
# links Debian 13's, which tests/roots.sh fetches.
greet_target(linux-riscv64 SYSTEM Linux TRIPLE riscv64-linux-gnu PROCESSOR riscv64 LIBC musl
  LIBC_FROM trixie DEB riscv64 PACMAN riscv64 OCI riscv64 ELF EM_RISCV RUNNER qemu-riscv64-static
  NEEDS g++-riscv64-linux-gnu RUNNER_NEEDS qemu-user-static)
greet_target(windows SYSTEM Windows TRIPLE i686-w64-mingw32 PROCESSOR x86 LIBC none
  ARCHIVE win32 WINGET x86 SCOOP 32bit KIND 32-bit PE IMAGE_FILE_MACHINE_I386
  WINDOWS 4.0 "Windows NT 4.0" MSI Intel PROGRAMFILES ProgramFilesFolder
  RUNS_ON "any 32-bit Windows, and on 64-bit Windows as a 32-bit process"
  ZIP_FOR "any Windows from NT 4.0 on, 32-bit or 64-bit"
  UNDER "Wine 8" RUNNER wine WINEARCH win32
  NEEDS g++-mingw-w64-i686 RUNNER_NEEDS wine wine32:i386
  CANNOT "*ctrl_break_*" "${wine8}" EXITS ctrl_c 00000000)
# Debian's wine runs a 64-bit program through start.exe, whose process keeps that name:
# Wine's 64-bit loader runs it as itself.
greet_target(windows-x86_64 SYSTEM Windows TRIPLE x86_64-w64-mingw32 PROCESSOR x86_64 LIBC none
  ARCHIVE win64 WINGET x64 SCOOP 64bit KIND 64-bit PE IMAGE_FILE_MACHINE_AMD64
  MSI x64 PROGRAMFILES ProgramFiles64Folder
  WINDOWS 5.2 "Windows XP x64 Edition or Server 2003"
  RUNS_ON "64-bit Windows on x86-64, also without its 32-bit subsystem"
  ZIP_FOR "64-bit Windows on x86-64 processors"
  UNDER "Wine 8" RUNNER /usr/lib/wine/wine64 WINEARCH win64
  NEEDS g++-mingw-w64-x86-64 RUNNER_NEEDS wine64 wine
  CANNOT "*ctrl_break_*" "${wine8}" EXITS ctrl_c 00000000)
# Both Windows images again under Wine 10, from Debian 13: a second implementation of
# Windows, whose console ends a process by Ctrl+C as Windows does. It sends Ctrl+Break,
# but ends the process at once, without its handlers, and with exit code 1: there the
# Ctrl+Break cases show that the program ends, not that it leaves the event to Windows.
set(wine10 trixie amd64 wine wine64 wine32:i386)
greet_target(windows-wine10 RUNS windows RUNNER /usr/bin/wine ROOT ${wine10} UNDER "Wine 10"
  RUNNER_NEEDS CANNOT EXITS ctrl_break 00000001)
greet_target(windows-x86_64-wine10 RUNS windows-x86_64 RUNNER /usr/lib/wine/wine64 ROOT ${wine10}
  UNDER "Wine 10" RUNNER_NEEDS CANNOT EXITS ctrl_break 00000001)
# Debian's clang with lld and the mingw-w64 headers: Debian has no GNU cross compiler for
# it. No MSI: wixl makes none for ARM64 (it refuses -a arm64), nor does any other tool
# here.
# It runs under Debian 12's Wine for arm64, in an arm64 root, through qemu: once its
# server is up, a start takes about a second.
greet_target(windows-arm64 SYSTEM Windows TRIPLE aarch64-w64-mingw32 CXX clang++
  RC llvm-windres-14 PROCESSOR ARM64 LIBC none
  ARCHIVE win-arm64 WINGET arm64 SCOOP arm64 KIND "64-bit ARM64" PE IMAGE_FILE_MACHINE_ARM64
  WINDOWS 10.0 "Windows 10 on ARM" RUNS_ON "Windows 10 and 11 on ARM64 processors"
  ZIP_FOR "Windows 10 and 11 on ARM64 processors"
  UNDER "Wine 8 for ARM64" RUNNER /usr/bin/wine WINEARCH win64 ROOT bookworm arm64 wine wine64
  NEEDS clang lld llvm llvm-14 mingw-w64-common RUNNER_NEEDS qemu-user-static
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
# and ELF machine those of the row of the same Debian architecture, or else the ones its
# own row pairs with that architecture (DEB=PLATFORM, DEB=MACHINE), for a machine of no
# other row's architecture.
# Asked here alone, as the build on this machine configures, for every use of them.
function(greet_this_machine name)
  set(processor ${CMAKE_SYSTEM_PROCESSOR})
  set(deb "")
  find_program(GREET_DPKG dpkg)
  if(GREET_DPKG)
    execute_process(COMMAND ${GREET_DPKG} --print-architecture
      OUTPUT_VARIABLE deb OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  # each of its fields that names the machine's architecture: the other row's, or its own
  # pair's
  foreach(field OCI ELF PACMAN)
    set(${field} "")
    foreach(pair ${GREET_${name}_${field}})
      if(deb AND pair MATCHES "^${deb}=(.+)$")
        set(${field} ${CMAKE_MATCH_1})
      endif()
    endforeach()
    foreach(row ${GREET_TARGETS})
      if(deb AND GREET_${row}_TRIPLE AND GREET_${row}_DEB STREQUAL deb)
        set(${field} ${GREET_${row}_${field}})
      endif()
    endforeach()
  endforeach()
  set(GREET_${name}_ELF "${ELF}" PARENT_SCOPE)
  set(GREET_${name}_PROCESSOR ${processor} PARENT_SCOPE)
  set(GREET_${name}_ARCHIVE ${GREET_${name}_SYSTEM}-${processor} PARENT_SCOPE)
  set(GREET_${name}_DEB "${deb}" PARENT_SCOPE)
  set(GREET_${name}_RPM ${processor} PARENT_SCOPE)
  set(GREET_${name}_OCI "${OCI}" PARENT_SCOPE)
  set(GREET_${name}_PACMAN "${PACMAN}" PARENT_SCOPE)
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
# as ARCHIVE=ZIP_FOR, for the Windows README's list of them; and for each Windows row, what
# its greet.exe is tested under: its own runner and those of the rows that run it, as
# "A, B and C".
set(GREET_WINDOWS_ZIPS "")
foreach(name ${GREET_TARGETS})
  if(NOT GREET_${name}_SYSTEM STREQUAL Windows OR GREET_${name}_RUNS)
    continue()
  endif()
  list(APPEND GREET_WINDOWS_ZIPS "${GREET_${name}_ARCHIVE}=${GREET_${name}_ZIP_FOR}")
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
  # a row whose programs this machine's kernel runs itself needs no runner here
  foreach(name ${GREET_TARGETS})
    if(GREET_linux_DEB AND GREET_linux_DEB IN_LIST GREET_${name}_NATIVE)
      set(GREET_${name}_RUNNER "")
      set(GREET_${name}_RUNNER_NEEDS "")
    endif()
  endforeach()
endif()
