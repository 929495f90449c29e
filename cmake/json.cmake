# SPDX-License-Identifier: MIT
# JSON for the scripts that write it (sbom.cmake, image.cmake): an object with these
# members (NAME VALUE pairs; a VALUE is JSON), and a text as a JSON string.
function(json out)
  set(object "{}")
  while(ARGN)
    list(POP_FRONT ARGN name value)
    string(JSON object SET "${object}" "${name}" "${value}")
  endwhile()
  set(${out} "${object}" PARENT_SCOPE)
endfunction()
function(quoted out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()
