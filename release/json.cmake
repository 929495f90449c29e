# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# JSON for the scripts that write it (sbom.cmake, image.cmake, manifests.cmake): an
# object with these members (NAME VALUE pairs; a VALUE is JSON), and a one-line text as
# a JSON string, which nothing in it can end early.
function(json out)
  set(object "{}")
  while(ARGN)
    list(POP_FRONT ARGN name value)
    string(JSON object SET "${object}" "${name}" "${value}")
  endwhile()
  set(${out} "${object}" PARENT_SCOPE)
endfunction()
string(ASCII 1 first_control)
string(ASCII 31 last_control)
function(quoted out text)
  if(text MATCHES "[${first_control}-${last_control}]")
    message(FATAL_ERROR "not a one-line text: ${text}")
  endif()
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()
