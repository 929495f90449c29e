# Windows: no C runtime. The loader calls main, the entry, with nothing run before it;
# the image imports KERNEL32 alone, and on x86 libgcc gives the 64-bit division of the
# pause. ASLR and DEP on; no time stamp, so the same source gives the same image. The
# header asks for the oldest Windows that has every call the program makes and runs the
# image: NT 4.0 for x86, and for x86-64 the first 64-bit Windows, XP x64 and Server 2003
# (5.2). The README of each .zip says where its greet.exe runs.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(entry main) # x86-64 names have no leading underscore
  set(division "")
  set(GREET_WINDOWS_BITS 64)
  set(GREET_WINDOWS_MIN 5 2)
  set(GREET_WINDOWS_NAME "Windows XP x64 Edition or Server 2003")
  set(GREET_WINDOWS_RUNS "It runs on 64-bit Windows, also where the 32-bit subsystem is removed.")
else()
  set(entry _main)
  set(division gcc)
  set(GREET_WINDOWS_BITS 32)
  set(GREET_WINDOWS_MIN 4 0)
  set(GREET_WINDOWS_NAME "Windows NT 4.0")
  set(GREET_WINDOWS_RUNS "It runs on any 32-bit Windows, and on 64-bit Windows as a 32-bit process.")
endif()
list(JOIN GREET_WINDOWS_MIN . GREET_WINDOWS_VERSION)
list(GET GREET_WINDOWS_MIN 0 major)
list(GET GREET_WINDOWS_MIN 1 minor)
target_link_options(greet-flags INTERFACE -nostdlib -s -Wl,--entry=${entry},--gc-sections
  -Wl,--dynamicbase,--nxcompat,--no-insert-timestamp
  -Wl,--major-os-version,${major},--minor-os-version,${minor}
  -Wl,--major-subsystem-version,${major},--minor-subsystem-version,${minor})
target_link_libraries(greet-flags INTERFACE kernel32 ${division})
# What greet.exe carries of others' code, for its SBOM: libgcc's division, or nothing.
set(static "")
if(division)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(static "libgcc|GPL-3.0-or-later WITH GCC-exception-3.1|${libgcc}\n")
endif()
file(CONFIGURE OUTPUT static-libraries.txt CONTENT "${static}")

# The shipped greet.exe carries its version details, from the project's version and the
# copyright line of LICENSE.
enable_language(RC)
file(STRINGS LICENSE GREET_COPYRIGHT REGEX "^Copyright ")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
configure_file(cmake/greet.rc.in greet.rc @ONLY)
target_sources(greet PRIVATE ${PROJECT_BINARY_DIR}/greet.rc)

# Test-only: starts greet.exe the way a Windows parent does, in a console, and reads
# its version details the way Windows does.
if(BUILD_TESTING)
  add_executable(greet-driver tests/driver.cpp)
  target_link_options(greet-driver PRIVATE -static)
  target_link_libraries(greet-driver PRIVATE version)
endif()
