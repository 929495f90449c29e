# SPDX-License-Identifier: MIT
# Windows: no C runtime. The loader calls main, the entry, with nothing run before it;
# the image imports KERNEL32 alone, and libgcc gives the 64-bit division of the pause.
# ASLR and DEP on; no time stamp, so the same source gives the same image. The header
# asks for Windows NT 4.0, the oldest Windows that has every call the program makes.
target_link_options(greet-flags INTERFACE -nostdlib -s -Wl,--entry=_main,--gc-sections
  -Wl,--dynamicbase,--nxcompat,--no-insert-timestamp
  -Wl,--major-os-version,4,--minor-os-version,0
  -Wl,--major-subsystem-version,4,--minor-subsystem-version,0)
target_link_libraries(greet-flags INTERFACE kernel32 gcc)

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
