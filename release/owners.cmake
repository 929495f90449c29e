# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# Run by cpack after each package it makes (cpack.cmake): the archives it made named no
# builder (owners.sh).
foreach(file ${CPACK_PACKAGE_FILES})
  execute_process(COMMAND sh "${CPACK_GREET_SOURCE_DIR}/release/owners.sh" "${file}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
