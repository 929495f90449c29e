# SPDX-License-Identifier: MIT
# Every Linux greet says which build it is, in the ELF package note (owner FDO) that
# `readelf -n` and systemd's tools read, and that a core dump carries with the first page
# of the program: a JSON object of its package's type, name, version and architecture.
# greet itself, which the .tar.gz and the image hold and `cmake --install` installs,
# names no package manager: its type is "generic", its architecture the processor that
# names the .tar.gz. Where packages are made of the build, deb/greet and rpm/greet, which
# the .deb and the .rpm hold, are greet's own object linked again with the note of a .deb
# and of an .rpm, each architecture as that format names it. Each note is padded with
# spaces to one length, so that the three differ in the note's text alone (the linker's
# build ID leaves the note out, and is one for all three).
option(GREET_PACKAGE_NOTE "Give every Linux greet the ELF package note of its build" ON)
if(NOT CMAKE_CROSSCOMPILING) # this machine's row; a sub-build is handed its own
  set(GREET_PROCESSOR ${GREET_linux_PROCESSOR})
  set(GREET_DEB ${GREET_linux_DEB})
  set(GREET_RPM ${GREET_linux_RPM})
endif()
# Each kind of note, the program that carries it and the architecture it names.
set(types generic)
set(program_generic greet)
set(arch_generic ${GREET_PROCESSOR})
if(greet_libc STREQUAL musl) # what packages are made of
  foreach(format deb rpm)
    string(TOUPPER ${format} field)
    if(GREET_${field})
      list(APPEND types ${format})
      set(program_${format} greet-${format})
      set(arch_${format} ${GREET_${field}})
      # made for the packages: a build of this machine's greet alone makes none, a
      # target's sub-build, which packages are made of, makes them with the rest
      if(CMAKE_CROSSCOMPILING)
        add_executable(greet-${format} $<TARGET_OBJECTS:greet>)
      else()
        add_executable(greet-${format} EXCLUDE_FROM_ALL $<TARGET_OBJECTS:greet>)
      endif()
      add_dependencies(greet-${format} greet)
      target_link_libraries(greet-${format} PRIVATE greet-platform)
      set_target_properties(greet-${format} PROPERTIES OUTPUT_NAME greet
        RUNTIME_OUTPUT_DIRECTORY "$<1:${PROJECT_BINARY_DIR}/${format}>")
    endif()
  endforeach()
endif()

# Whether it is given them, and why not where it cannot be, for the checks.
set(GREET_NOTED "")
set(GREET_NO_NOTE "")
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:--package-metadata={}" GREET_LINKER_WRITES_NOTES)
if(NOT GREET_PACKAGE_NOTE)
elseif(CMAKE_EXE_LINKER_FLAGS MATCHES "package-metadata|package-note")
  # A distribution's build that notes its packages itself (dh-package-notes, Fedora's
  # redhat-package-notes) gives greet its own note, which this one would replace.
  message(STATUS "the linker flags give greet a package note: greet gets no other")
elseif(NOT GREET_LINKER_WRITES_NOTES)
  string(CONCAT GREET_NO_NOTE "the linker cannot write a package note "
    "(--package-metadata, GNU ld 2.39 on): greet has none")
  if(GREET_REQUIRE_ALL_TARGETS)
    message(FATAL_ERROR "${GREET_NO_NOTE}")
  endif()
  message(STATUS "${GREET_NO_NOTE}")
else()
  set(GREET_NOTED yes)
endif()
if(NOT GREET_NOTED)
  file(GLOB notes "${PROJECT_BINARY_DIR}/*.note") # of other settings
  if(notes)
    file(REMOVE ${notes})
  endif()
  return()
endif()
set(width 0)
foreach(type ${types})
  string(CONCAT note_${type} "{\"type\":\"${type}\",\"name\":\"${PROJECT_NAME}\","
    "\"version\":\"${PROJECT_VERSION}\",\"architecture\":\"${arch_${type}}\"}")
  string(LENGTH "${note_${type}}" length)
  if(length GREATER width)
    set(width ${length})
  endif()
endforeach()
# The linker reads the note from a file of its arguments: the note's quotes and commas
# would not pass the compiler's -Wl, unchanged, nor would a comma in the file's path,
# which -Xlinker passes as one word.
function(greet_note target type)
  set(note "${note_${type}}")
  string(LENGTH "${note}" length)
  math(EXPR pad "${width} - ${length}")
  string(REPEAT " " ${pad} pad)
  set(file "${PROJECT_BINARY_DIR}/${target}.note")
  file(CONFIGURE OUTPUT "${file}" CONTENT "--package-metadata='${note}${pad}'\n")
  target_link_options(${target} PRIVATE "SHELL:-Xlinker \"@${file}\"")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${file}")
endfunction()
foreach(type ${types})
  greet_note(${program_${type}} ${type})
endforeach()
