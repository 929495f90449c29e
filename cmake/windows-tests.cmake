# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The test-only programs of a Windows target (windows.cmake includes this where testing
# is on): none of them is shipped.

# Test-only: starts greet.exe the way a Windows parent does, in a console, and reads
# its version details the way Windows does. Like greet.exe it has no C runtime, so that
# it runs on every Windows target; a build by clang makes the import libraries of what
# it calls, from their lists.
add_executable(greet-driver tests/driver.cpp)
target_link_libraries(greet-driver PRIVATE greet-code)
greet_c_symbol(driver_entry driver_start)
target_link_options(greet-driver PRIVATE -nostdlib -Wl,--entry=${driver_entry})
if(CMAKE_CXX_COMPILER_ID STREQUAL Clang)
  target_link_options(greet-driver PRIVATE -fuse-ld=lld)
  # greet.exe's five calls of KERNEL32, and the driver's own
  greet_import_library(greet-driver driver-kernel32 cmake/kernel32.def tests/driver-kernel32.def)
  greet_import_library(greet-driver driver-version tests/driver-version.def)
else()
  target_link_libraries(greet-driver PRIVATE kernel32 version ${division})
endif()

# Test-only: kernel32-stand-in.dll, which answers the five calls of KERNEL32 as a test
# asks, and greet-on-stand-in.exe, greet's own object file (not compiled again) linked
# to take those five from it. Like greet.exe it has no C runtime; it takes the rest of
# KERNEL32 by GetProcAddress.
add_library(kernel32-stand-in SHARED tests/stand-in.cpp)
target_link_libraries(kernel32-stand-in PRIVATE greet-code)
set_target_properties(kernel32-stand-in PROPERTIES PREFIX "")
greet_c_symbol(dll_entry DllMain 12) # stdcall, of a handle, a DWORD and a pointer
# On x86 its names keep their stdcall decoration (WriteFile@20): its one importer
# asks for them so.
target_link_options(kernel32-stand-in PRIVATE -nostdlib -Wl,--entry=${dll_entry})
if(CMAKE_CXX_COMPILER_ID STREQUAL Clang)
  target_link_options(kernel32-stand-in PRIVATE -fuse-ld=lld)
  greet_import_library(kernel32-stand-in kernel32-stand-in-imports tests/stand-in-imports.def)
else()
  target_link_libraries(kernel32-stand-in PRIVATE kernel32 ${division})
endif()
add_executable(greet-on-stand-in "$<FILTER:$<TARGET_OBJECTS:greet>,INCLUDE,main\\.cpp>")
add_dependencies(greet-on-stand-in greet)
# the stand-in first, so that the five come from it
target_link_libraries(greet-on-stand-in PRIVATE kernel32-stand-in greet-flags)
