# SPDX-License-Identifier: MIT
# The programs only the tests run, in every build that has tests: this machine's and
# each target's. None of them is installed or packed.

# The same source with a short pause, so that tests can watch its timing.
set(GREET_QUICK_PAUSE_MS 200 CACHE STRING "Pause of the test-only greet-quick, in milliseconds")
add_executable(greet-quick test/main.cpp)
target_link_libraries(greet-quick PRIVATE greet-platform)
target_compile_definitions(greet-quick PRIVATE GREET_PAUSE_NS=${GREET_QUICK_PAUSE_MS}000000)
if(NOT WIN32)
  # linked as greet is, for the checks of how it is linked (see each source)
  add_executable(greet-divide tests/divide.cpp)
  target_link_libraries(greet-divide PRIVATE greet-platform)
  add_executable(greet-canary tests/canary.cpp)
  target_link_libraries(greet-canary PRIVATE greet-platform)
  target_link_options(greet-canary PRIVATE -Wl,--emit-relocs)
endif()

# This machine's program with a 100 us pause, for runs of many cycles, where they are run.
if(NOT CMAKE_CROSSCOMPILING AND NOT GREET_SANITIZE)
  add_executable(greet-soak test/main.cpp)
  target_link_libraries(greet-soak PRIVATE greet-platform)
  target_compile_definitions(greet-soak PRIVATE GREET_PAUSE_NS=100000)
  set(soak greet-soak)
  # valgrind cannot see into a static glibc: it takes the C library's own start-up for
  # errors. memcheck runs that build's source linked against the shared glibc instead,
  # which valgrind knows; musl's static start-up it reads as it is.
  if(greet_libc STREQUAL glibc-static)
    add_executable(greet-memcheck test/main.cpp)
    target_link_libraries(greet-memcheck PRIVATE greet-language)
    target_compile_definitions(greet-memcheck PRIVATE GREET_PAUSE_NS=100000)
    set(memcheck greet-memcheck)
  else()
    set(memcheck greet-soak)
  endif()
  list(APPEND soak ${memcheck})
endif()

if(WIN32)
  # greet-driver starts greet.exe the way a Windows parent does, in a console, and
  # reads its version details the way Windows does. Like greet.exe it has no C runtime,
  # so that it runs on every Windows target; a build by clang makes the import libraries
  # of what it calls, from their lists.
  add_executable(greet-driver tests/driver.cpp)
  target_link_libraries(greet-driver PRIVATE greet-language)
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

  # kernel32-stand-in.dll answers the five calls of KERNEL32 as a test asks, and
  # greet-on-stand-in.exe is greet's own object file (not compiled again) linked to take
  # those five from it. Like greet.exe it has no C runtime; it takes the rest of KERNEL32
  # by GetProcAddress.
  add_library(kernel32-stand-in SHARED tests/stand-in.cpp)
  target_link_libraries(kernel32-stand-in PRIVATE greet-language)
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
  target_link_libraries(greet-on-stand-in PRIVATE kernel32-stand-in greet-platform)
endif()
