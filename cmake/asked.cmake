# SPDX-License-Identifier: MIT
# The rows of the table of targets that configure is asked to build beside this
# machine's greet: rows, every row but this machine's that a sub-build would build;
# own, the Linux row of this machine's own architecture, if one; asked, the rows asked
# for; and by_name, whether they were named (and so must be built) rather than taken as
# all of them that can be built here.
option(GREET_WINDOWS "With GREET_BUILD_TARGETS=all, take the Windows targets too" ON)
option(GREET_REQUIRE_ALL_TARGETS "Fail at configure where a target cannot be built or run here" OFF)
set(GREET_BUILD_TARGETS "" CACHE STRING
  "The targets of the table to build beside this machine's greet, as a list, or all for every one that can be built here (empty: none)")
# The Linux row of this machine's own architecture (linux-aarch64 on an arm64 machine) is
# this machine's build, whose packages it would make again under the same names.
set(rows "")
set(own "")
foreach(row IN LISTS GREET_TARGETS)
  if(GREET_${row}_RUNS OR row STREQUAL linux)
    continue()
  elseif(GREET_${row}_SYSTEM STREQUAL Linux AND GREET_${row}_DEB STREQUAL GREET_linux_DEB)
    set(own ${row})
  else()
    list(APPEND rows ${row})
  endif()
endforeach()
# A name that is no row's would build nothing, silently.
foreach(name IN LISTS GREET_BUILD_TARGETS)
  if(NOT name STREQUAL all AND NOT name STREQUAL own
      AND (NOT name IN_LIST GREET_TARGETS OR GREET_${name}_RUNS))
    list(JOIN rows ", " rows)
    message(FATAL_ERROR "GREET_BUILD_TARGETS names ${name}, which is not a target built here: "
      "name some of ${rows}, or all for every one that can be built here")
  endif()
endforeach()
if("all" IN_LIST GREET_BUILD_TARGETS OR GREET_REQUIRE_ALL_TARGETS)
  set(asked "")
  foreach(row IN LISTS rows)
    if(GREET_WINDOWS OR NOT GREET_${row}_SYSTEM STREQUAL Windows)
      list(APPEND asked ${row})
    endif()
  endforeach()
  set(by_name OFF)
else()
  set(asked ${GREET_BUILD_TARGETS})
  list(REMOVE_ITEM asked linux ${own})
  set(by_name ON)
endif()
