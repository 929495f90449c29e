# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The uninstall target: it removes what the last install from this build folder put
# there, and the last install of each component (cmake --install --component), by the
# lists that they wrote (install_manifest.txt, install_manifest_COMPONENT.txt; DESTDIR
# and all), and then greet's own folders (those named greet) where they are left empty;
# folders that others share, such as bin, stay. Run as a script, it does the removing.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_custom_target(uninstall VERBATIM
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
      -P ${CMAKE_CURRENT_LIST_FILE})
  # CMake lists each file under the prefix alone, where DESTDIR put it under DESTDIR:
  # a rule run after every other, of every component, makes each path the file's own.
  # A DESTDIR relative to the folder the install was run in is made absolute, since the
  # uninstall runs in another.
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL install CODE [[
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
      get_filename_component(greet_destdir "$ENV{DESTDIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
      list(TRANSFORM CMAKE_INSTALL_MANIFEST_FILES PREPEND "${greet_destdir}")
    endif()]] ALL_COMPONENTS)
  return()
endif()
file(GLOB manifests "${BUILD}/install_manifest.txt" "${BUILD}/install_manifest_*.txt")
if(NOT manifests)
  message(FATAL_ERROR "nothing to uninstall: ${BUILD} holds no install_manifest.txt, nor an "
    "install_manifest_COMPONENT.txt (cmake --install writes them)")
endif()
set(files "")
foreach(manifest IN LISTS manifests)
  file(STRINGS "${manifest}" listed)
  list(APPEND files ${listed})
endforeach()
list(REMOVE_DUPLICATES files)
set(folders "")
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(name "${folder}" NAME)
  if(name STREQUAL greet)
    list(APPEND folders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing: ${folder}")
    file(REMOVE_RECURSE "${folder}") # empty
  endif()
endforeach()
