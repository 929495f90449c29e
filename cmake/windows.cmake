# Windows: no C runtime. The loader calls main, the entry, with nothing run before it;
# the image imports KERNEL32 alone, and on x86 libgcc gives the 64-bit division of the
# pause. It is linked unstripped, as every program of the build: the .zip strips it
# (`cmake --install --strip`, by this target's strip, which the build on this machine
# hands over). ASLR (high-entropy on 64-bit Windows) and DEP on; no time stamp, so the same
# source gives the same image. The header asks for the oldest Windows that has every call
# the program makes and runs the image, as the row of the table of targets gives it; the
# README of each .zip says where its greet.exe runs, and lists every .zip, from the table
# too. The build on this machine hands them over (crossbuilds.cmake).
#
# greet_c_symbol(OUT NAME [BYTES]): the name the linker knows a C function NAME by, as
# this compiler says it decorates one: with its prefix of every C name
# (__USER_LABEL_PREFIX__, "_" on x86), and, for a stdcall function whose arguments take
# BYTES, x86's "@BYTES" (stdcall is x86's alone). Asked of the compiler once.
set(target "")
if(CMAKE_CXX_COMPILER_TARGET AND CMAKE_CXX_COMPILE_OPTIONS_TARGET)
  set(target "${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET}") # clang's
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${target} -dM -E -x c++ /dev/null
  OUTPUT_VARIABLE GREET_PREDEFINED RESULT_VARIABLE failed)
if(failed OR NOT GREET_PREDEFINED MATCHES "#define __USER_LABEL_PREFIX__ ?([_A-Za-z0-9]*)")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not say how it names C functions")
endif()
set(GREET_C_PREFIX "${CMAKE_MATCH_1}")
function(greet_c_symbol out name)
  set(symbol "${GREET_C_PREFIX}${name}")
  if(ARGC GREATER 2 AND GREET_PREDEFINED MATCHES "#define __i386__ ")
    string(APPEND symbol "@${ARGV2}")
  endif()
  set(${out} "${symbol}" PARENT_SCOPE)
endfunction()
greet_c_symbol(entry main)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(division "")
  set(aslr --dynamicbase,--high-entropy-va)
else()
  set(division gcc)
  set(aslr --dynamicbase)
endif()
foreach(fact KIND VERSION NAME RUNS_ON UNDER ZIPS)
  if(NOT GREET_WINDOWS_${fact})
    message(FATAL_ERROR "GREET_WINDOWS_${fact} is not set: a Windows build is a sub-build "
      "of the build on this machine, which gives it its row's facts")
  endif()
endforeach()
if(NOT GREET_WINDOWS_VERSION MATCHES "^([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "GREET_WINDOWS_VERSION is MAJOR.MINOR, not ${GREET_WINDOWS_VERSION}")
endif()
set(major ${CMAKE_MATCH_1})
set(minor ${CMAKE_MATCH_2})
set(GREET_WINDOWS_RUNS "It runs on ${GREET_WINDOWS_RUNS_ON}.")
set(GREET_WINDOWS_TESTED "It is tested under ${GREET_WINDOWS_UNDER}.")
# The README's list of the .zips: each name, then the Windows it is for, in one column;
# its lines end in CR LF as the README's own.
string(REPLACE "|" ";" zips "${GREET_WINDOWS_ZIPS}")
set(width 0)
foreach(zip ${zips})
  string(REGEX REPLACE "=.*" "" archive "${zip}")
  string(LENGTH "${archive}" length)
  if(length GREATER width)
    set(width ${length})
  endif()
endforeach()
set(GREET_WINDOWS_ZIP_LIST "")
foreach(zip ${zips})
  string(REGEX REPLACE "=.*" "" archive "${zip}")
  string(REGEX REPLACE "^[^=]*=" "" for "${zip}")
  string(LENGTH "${archive}" length)
  math(EXPR pad "${width} - ${length} + 2")
  string(REPEAT " " ${pad} pad)
  string(APPEND GREET_WINDOWS_ZIP_LIST "    greet-${PROJECT_VERSION}-${archive}.zip${pad}${for}\r\n")
endforeach()
string(REGEX REPLACE "\r\n$" "" GREET_WINDOWS_ZIP_LIST "${GREET_WINDOWS_ZIP_LIST}")
target_link_options(greet-platform INTERFACE -nostdlib -Wl,--entry=${entry},--gc-sections
  -Wl,${aslr},--nxcompat,--no-insert-timestamp
  -Wl,--major-os-version,${major},--minor-os-version,${minor}
  -Wl,--major-subsystem-version,${major},--minor-subsystem-version,${minor})
# greet_import_library(TARGET NAME DEF...): TARGET links the import library that dlltool
# makes of the DEFs (lists of a DLL's functions: the first names the DLL, each other
# adds its functions to it), as libNAME.a
function(greet_import_library target name)
  # dlltool's name of the machine, GNU's and LLVM's alike
  string(TOLOWER ${CMAKE_SYSTEM_PROCESSOR} machine)
  if(machine STREQUAL x86)
    set(machine i386)
  elseif(machine STREQUAL x86_64)
    set(machine i386:x86-64)
  endif()
  set(lib "${PROJECT_BINARY_DIR}/lib${name}.a")
  set(defs ${ARGN})
  list(TRANSFORM defs PREPEND "${PROJECT_SOURCE_DIR}/")
  list(GET defs 0 def)
  list(LENGTH defs count)
  if(count GREATER 1)
    # one list of them all: the first's lines, then the functions of the others
    file(READ "${def}" merged)
    list(SUBLIST defs 1 -1 others)
    foreach(other ${others})
      file(STRINGS "${other}" lines REGEX "^[A-Za-z_]")
      list(FILTER lines EXCLUDE REGEX "^(LIBRARY|EXPORTS)( |$)")
      list(JOIN lines "\n" lines)
      string(APPEND merged "${lines}\n")
    endforeach()
    set(def "${PROJECT_BINARY_DIR}/${name}.def")
    file(CONFIGURE OUTPUT "${def}" CONTENT "${merged}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${defs})
  endif()
  add_custom_command(OUTPUT "${lib}" VERBATIM
    COMMAND "${CMAKE_DLLTOOL}" -m ${machine} -d "${def}" -l "${lib}"
    DEPENDS "${def}")
  add_custom_target(${name}-import DEPENDS "${lib}")
  add_dependencies(${target} ${name}-import)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_link_libraries(${target} INTERFACE "${lib}")
  else()
    target_link_libraries(${target} PRIVATE "${lib}")
  endif()
endfunction()
if(CMAKE_CXX_COMPILER_ID STREQUAL Clang)
  # clang comes without mingw-w64's libraries: Debian's mingw-w64 headers, lld, and an
  # import library of the five KERNEL32 functions, made here from the list of them.
  target_include_directories(greet-language SYSTEM INTERFACE /usr/share/mingw-w64/include)
  string(APPEND CMAKE_RC_FLAGS " --target=${CMAKE_CXX_COMPILER_TARGET}")
  # lld links an image that is not stripped with a CodeView record of its build ID, in a
  # section of its own that no strip takes out, for a PDB that greet.exe has none of:
  # --strip-debug leaves it out, and keeps the symbols, which the .zip's strip takes.
  target_link_options(greet-platform INTERFACE -fuse-ld=lld -Wl,--strip-debug)
  set(CMAKE_CXX_STANDARD_LIBRARIES "") # CMake's list of Windows' libraries, which it has not
  greet_import_library(greet-platform kernel32 cmake/kernel32.def)
else()
  target_link_libraries(greet-platform INTERFACE kernel32 ${division})
endif()
# What greet.exe carries of others' code, for its SBOM: libgcc's division, or nothing.
set(static "")
if(division)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(static "libgcc|GPL-3.0-or-later WITH GCC-exception-3.1|${libgcc}\n")
endif()
file(CONFIGURE OUTPUT static-libraries.txt CONTENT "${static}")

# Signed with Authenticode where a certificate is given, as it is installed, after the
# install's strip, which a signature would not outlive (install.cmake): the image the
# build links is unsigned. A new certificate or key links it again, so that it is
# installed and packed anew.
set(certificate "${GREET_AUTHENTICODE_CERTIFICATE}")
set(key "${GREET_AUTHENTICODE_KEY}")
set(GREET_SIGN "")
if(certificate)
  find_program(GREET_OSSLSIGNCODE osslsigncode REQUIRED)
  set(GREET_SIGN ${CMAKE_COMMAND} -E env ${GREET_TOOLS} OSSLSIGNCODE=${GREET_OSSLSIGNCODE}
    sh ${PROJECT_SOURCE_DIR}/release/sign.sh exe ${PROJECT_SOURCE_DIR} ${certificate} ${key})
  set_property(TARGET greet APPEND PROPERTY LINK_DEPENDS ${certificate} ${key})
  set(GREET_WINDOWS_SIGNATURE [[greet.exe is signed with Authenticode: Properties, Digital Signatures names
who signed it, and Windows checks that no byte of it has changed since.
Downloaded from the internet and started on Windows 10 or 11, it may still
meet SmartScreen's "Windows protected your PC" until its signer's certificate
has earned a reputation; "More info" then names that signer as the publisher,
where an unsigned program shows "Unknown publisher". Choose "Run anyway".]])
else()
  set(GREET_WINDOWS_SIGNATURE [[greet.exe is not signed. Downloaded from the internet and started on Windows 10
or 11, it may first meet SmartScreen's "Windows protected your PC": choose "More
info", then "Run anyway".]])
endif()
# the README's own lines end in CR LF as configure_file writes them, but not these
string(REPLACE "\n" "\r\n" GREET_WINDOWS_SIGNATURE "${GREET_WINDOWS_SIGNATURE}")

# The shipped greet.exe carries its version details, from the project's version and the
# copyright line of LICENSE.
enable_language(RC)
file(STRINGS LICENSE GREET_COPYRIGHT REGEX "^Copyright ")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
configure_file(cmake/greet.rc.in greet.rc @ONLY)
target_sources(greet PRIVATE ${PROJECT_BINARY_DIR}/greet.rc)
