# SPDX-License-Identifier: MIT
# Linux: a static PIE against musl when it is installed, the smallest and quickest to
# start of the C libraries here; else static glibc, so greet still runs anywhere.
# GREET_LIBC=glibc links dynamically, as the sanitizers need. The build strips nothing,
# so that a distribution's debug symbols are there to split off: `cmake --install
# --strip` strips, and the packages made of the build strip as they pack it.
# Where musl-dev of a compiler's architecture has its files, in ROOT (this machine's
# where it is empty): x86_64-linux-gnu's musl is x86_64-linux-musl.
function(greet_musl_dir compiler root out)
  execute_process(COMMAND ${compiler} -print-multiarch
    OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE gnu musl musl_arch "${multiarch}")
  set(${out} "${root}/usr/lib/${musl_arch}" PARENT_SCOPE)
  set(${out}_INCLUDE "${root}/usr/include/${musl_arch}" PARENT_SCOPE)
endfunction()
# A musl of another Debian release is unpacked in a folder of its own, with its headers,
# archive and notice where musl-dev puts them (tests/roots.sh fetches it for a row that
# takes it from there).
set(GREET_MUSL_ROOT "" CACHE PATH
  "The folder musl-dev is unpacked in, with its dpkg record (empty: this machine's musl-dev)")
greet_musl_dir(${CMAKE_CXX_COMPILER} "${GREET_MUSL_ROOT}" musl_dir)
set(GREET_MUSL_DIR "${musl_dir}" CACHE PATH "Where musl-dev has its files")
set(GREET_MUSL_NOTICE "${GREET_MUSL_ROOT}/usr/share/doc/musl-dev/copyright" CACHE FILEPATH
  "musl's license notice")
set(GREET_LIBC "" CACHE STRING
  "C library of greet: musl, glibc-static or glibc; empty for musl where it is installed, else glibc-static")
set_property(CACHE GREET_LIBC PROPERTY STRINGS "" musl glibc-static glibc)
# Left empty, the choice is made at every configure: a folder first configured without
# musl takes it up once musl is installed.
if(GREET_LIBC AND NOT GREET_LIBC MATCHES "^(musl|glibc-static|glibc)$")
  message(FATAL_ERROR "GREET_LIBC is ${GREET_LIBC}: it is musl, glibc-static, glibc or empty")
elseif(GREET_LIBC STREQUAL musl AND NOT EXISTS ${GREET_MUSL_DIR}/rcrt1.o)
  message(FATAL_ERROR "GREET_LIBC is musl, but ${GREET_MUSL_DIR} holds no musl (musl-dev)")
elseif(GREET_LIBC)
  set(greet_libc ${GREET_LIBC})
elseif(EXISTS ${GREET_MUSL_DIR}/rcrt1.o)
  set(greet_libc musl)
else()
  set(greet_libc glibc-static)
  message(STATUS "musl not found (musl-dev): greet links statically against glibc")
endif()

target_compile_options(greet-flags INTERFACE -fPIE -fstack-protector-strong)
# One read-execute segment for headers, code and constants: fewer pages to map at exec.
target_link_options(greet-flags INTERFACE -Wl,-z,relro,-z,now,-z,noexecstack,-z,noseparate-code)

if(greet_libc STREQUAL musl)
  foreach(file include crtbeginS.o crtendS.o libgcc.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
      OUTPUT_VARIABLE gcc_${file} OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  target_compile_options(greet-flags INTERFACE
    -nostdinc "SHELL:-isystem ${musl_dir_INCLUDE}" "SHELL:-isystem ${gcc_include}")
  # --no-dynamic-linker: the ARM compiler driver asks for a loader even with -static-pie.
  target_link_options(greet-flags INTERFACE -static-pie -nostdlib -Wl,--no-dynamic-linker
    ${GREET_MUSL_DIR}/rcrt1.o ${GREET_MUSL_DIR}/crti.o ${gcc_crtbeginS.o})
  # In the compiler driver's order: libgcc and the C library as one group, since each
  # may need the other (ARM's division by zero raises a signal through the C library).
  target_link_libraries(greet-flags INTERFACE -Wl,--start-group ${gcc_libgcc.a}
    ${GREET_MUSL_DIR}/libc.a -Wl,--end-group ${gcc_crtendS.o} ${GREET_MUSL_DIR}/crtn.o)
  # musl before 1.2.4 applies no packed relative relocations (DT_RELR) at start, and a
  # program linked with them dies before its first line: a distribution's LDFLAGS that
  # ask for them (Fedora's -z pack-relative-relocs) are undone after them, since the
  # link options follow CMAKE_EXE_LINKER_FLAGS. greet has a handful of relocations, and
  # they cost it nothing.
  # A linker that packs none for this processor says it ignores the option, and is not
  # given it.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,nopack-relative-relocs)
  check_cxx_source_compiles("int main() { return 0; }" GREET_LINKER_UNPACKS_RELOCATIONS
    FAIL_REGEX "relative-relocs ignored")
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(GREET_LINKER_UNPACKS_RELOCATIONS)
    target_link_options(greet-flags INTERFACE -Wl,-z,nopack-relative-relocs)
  endif()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  if("${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${type}}" MATCHES "pack-relative-relocs")
    message(STATUS "the linker flags ask for packed relative relocations "
      "(-z pack-relative-relocs), which musl does not apply before 1.2.4: greet is linked "
      "with -z nopack-relative-relocs after them")
  endif()
  # A musl of another Debian release was compiled by a newer toolchain, whose debug
  # information this machine's linker may not read (riscv64's ULEB128 relocations crash
  # GNU ld 2.40): greet is linked without debug sections, which it is not built with.
  if(GREET_MUSL_ROOT)
    target_link_options(greet-flags INTERFACE -Wl,--strip-debug)
  endif()
  # What greet carries of others' code, for the SBOM of each package: NAME|LICENSE|ARCHIVE
  file(CONFIGURE OUTPUT static-libraries.txt CONTENT "musl|MIT|${GREET_MUSL_DIR}/libc.a\n")
elseif(greet_libc STREQUAL glibc-static)
  target_link_options(greet-flags INTERFACE -static-pie)
else()
  target_link_options(greet-flags INTERFACE -pie)
endif()

# A development build that checks the program as it runs: GREET_LIBC=glibc and, for
# example, GREET_SANITIZE=address,undefined (the sanitize preset).
set(GREET_SANITIZE "" CACHE STRING "Sanitizers to build greet with (needs GREET_LIBC=glibc)")
if(GREET_SANITIZE AND NOT greet_libc STREQUAL glibc)
  message(FATAL_ERROR "GREET_SANITIZE is ${GREET_SANITIZE}, and the sanitizers' runtimes "
    "are shared libraries of glibc, which greet linked against ${greet_libc} cannot load: "
    "set GREET_LIBC=glibc too (the sanitize preset sets both)")
elseif(GREET_SANITIZE)
  target_compile_options(greet-flags INTERFACE -fsanitize=${GREET_SANITIZE}
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(greet-flags INTERFACE -fsanitize=${GREET_SANITIZE})
endif()
