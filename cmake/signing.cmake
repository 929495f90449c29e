# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Authenticode: the certificate and key that sign every greet.exe, which each Windows
# sub-build is handed.
set(GREET_AUTHENTICODE_CERTIFICATE "" CACHE FILEPATH
  "PEM certificate that signs every greet.exe with Authenticode (empty: unsigned)")
set(GREET_AUTHENTICODE_KEY "" CACHE FILEPATH "The PEM private key of GREET_AUTHENTICODE_CERTIFICATE")
# A build asked to sign refuses at once what would leave greet.exe unsigned.
if(GREET_AUTHENTICODE_CERTIFICATE OR GREET_AUTHENTICODE_KEY)
  foreach(file GREET_AUTHENTICODE_CERTIFICATE GREET_AUTHENTICODE_KEY)
    if(NOT EXISTS "${${file}}")
      message(FATAL_ERROR "greet.exe is signed with GREET_AUTHENTICODE_CERTIFICATE and "
        "GREET_AUTHENTICODE_KEY, both: ${file} is no file (\"${${file}}\")")
    endif()
  endforeach()
  find_program(GREET_OSSLSIGNCODE osslsigncode)
  if(NOT GREET_OSSLSIGNCODE)
    message(FATAL_ERROR "osslsigncode is not installed: greet.exe cannot be signed")
  endif()
endif()
