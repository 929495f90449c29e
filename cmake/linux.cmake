# SPDX-License-Identifier: MIT
# Linux: a static PIE against musl when it is installed, which costs a process no more
# than a program with no C library at all; else static glibc, so greet still runs anywhere.
# GREET_LIBC=glibc links dynamically, as the sanitizers need.
set(GREET_MUSL_DIR /usr/lib/x86_64-linux-musl CACHE PATH "Where musl-dev has its files")
if(EXISTS ${GREET_MUSL_DIR}/rcrt1.o)
  set(default_libc musl)
else()
  set(default_libc glibc-static)
  message(STATUS "musl not found (musl-tools, musl-dev): greet links statically against glibc")
endif()
# Unless set by hand, GREET_LIBC follows what is installed: a folder first configured
# without musl takes it up once musl is installed.
if(NOT DEFINED GREET_LIBC OR GREET_LIBC STREQUAL "$CACHE{GREET_LIBC_FOUND}")
  if(DEFINED GREET_LIBC AND NOT GREET_LIBC STREQUAL default_libc)
    message(STATUS "greet now links against ${default_libc}, in place of ${GREET_LIBC}")
  endif()
  set(GREET_LIBC ${default_libc} CACHE STRING "C library of greet: musl, glibc-static or glibc" FORCE)
endif()
set(GREET_LIBC_FOUND ${default_libc} CACHE INTERNAL "the C library found at the last configure")
set_property(CACHE GREET_LIBC PROPERTY STRINGS musl glibc-static glibc)

target_compile_options(greet-flags INTERFACE -fPIE -fstack-protector-strong)
# One read-execute segment for headers, code and constants: fewer pages to map at exec.
target_link_options(greet-flags INTERFACE -Wl,-z,relro,-z,now,-z,noexecstack,-z,noseparate-code)

if(GREET_LIBC STREQUAL musl)
  foreach(file include crtbeginS.o crtendS.o libgcc.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
      OUTPUT_VARIABLE gcc_${file} OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  target_compile_options(greet-flags INTERFACE
    -nostdinc "SHELL:-isystem /usr/include/x86_64-linux-musl" "SHELL:-isystem ${gcc_include}")
  target_link_options(greet-flags INTERFACE -static-pie -nostdlib -s
    ${GREET_MUSL_DIR}/rcrt1.o ${GREET_MUSL_DIR}/crti.o ${gcc_crtbeginS.o})
  target_link_libraries(greet-flags INTERFACE
    ${GREET_MUSL_DIR}/libc.a ${gcc_libgcc.a} ${gcc_crtendS.o} ${GREET_MUSL_DIR}/crtn.o)
elseif(GREET_LIBC STREQUAL glibc-static)
  target_link_options(greet-flags INTERFACE -static-pie -s)
else()
  target_link_options(greet-flags INTERFACE -pie)
endif()

# A development build that checks the program as it runs: GREET_LIBC=glibc and, for
# example, GREET_SANITIZE=address,undefined (the sanitize preset).
set(GREET_SANITIZE "" CACHE STRING "Sanitizers to build greet with (needs GREET_LIBC=glibc)")
if(GREET_SANITIZE)
  target_compile_options(greet-flags INTERFACE -fsanitize=${GREET_SANITIZE}
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(greet-flags INTERFACE -fsanitize=${GREET_SANITIZE})
endif()
