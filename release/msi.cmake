# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# One MSI of a Windows build's staged install (msi.sh), or of the same files
# from its .zip (tests/msi.sh, which makes a lower version to upgrade from):
#   cmake -DFACTS=FILE -DSTAGED=DIR -DMSI=FILE -DVERSION=V -DPLATFORM=Intel|x64
#     -DPROGRAMFILES=FOLDER -DWORK=DIR -P msi.cmake
# FACTS (packages.cmake writes it) names the tools configure found (WIXL, MSIBUILD,
# MSIINFO, LIBFAKETIME), the publisher's LICENSE and the DESCRIPTION. Every file STAGED holds
# is one component in the folder greet under PROGRAMFILES, greet.exe the one that puts
# that folder on the system PATH. Nothing in it varies but what it is made of: each
# GUID is a name-based one of what it names (the ProductCode and the package code of
# this version and platform, the UpgradeCode of the platform alone, so that every
# version upgrades every older one; a component of its platform and file, as Windows
# Installer wants one component for one file at one place), and the times wixl stamps
# and every file's in its cabinet are the sources' (SOURCE_DATE_EPOCH).
cmake_minimum_required(VERSION 3.25)
include(${FACTS})
foreach(var STAGED MSI VERSION PLATFORM PROGRAMFILES WORK)
  if(NOT ${var})
    message(FATAL_ERROR "msi.cmake: -D${var} is not given")
  endif()
endforeach()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "msi.cmake: SOURCE_DATE_EPOCH is not set: the MSI's times are the sources'")
endif()
file(STRINGS ${LICENSE} publisher REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [-0-9, ]*" "" PUBLISHER "${publisher}")

# the namespace of greet's MSI GUIDs, itself named in the URL namespace
string(UUID namespace NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8
  NAME "https://greet.invalid/msi" TYPE SHA1)
function(guid out name)
  string(UUID id NAMESPACE ${namespace} NAME "${name}" TYPE SHA1 UPPER)
  set(${out} ${id} PARENT_SCOPE)
endfunction()
guid(UPGRADE_CODE "UpgradeCode ${PLATFORM}")
guid(PRODUCT_CODE "ProductCode ${VERSION} ${PLATFORM}")
file(GLOB files LIST_DIRECTORIES false RELATIVE ${STAGED} ${STAGED}/*)
file(GLOB_RECURSE all LIST_DIRECTORIES false RELATIVE ${STAGED} ${STAGED}/*)
if(NOT files STREQUAL all OR NOT "greet.exe" IN_LIST files)
  message(FATAL_ERROR "msi.cmake: ${STAGED} should hold greet.exe and other files, no folder: ${all}")
endif()
list(SORT files)
# the package code names this package: its version, platform and every file's bytes
set(content "")
set(COMPONENTS "")
set(REFS "")
foreach(name ${files})
  file(SHA256 ${STAGED}/${name} hash)
  string(APPEND content "${name} ${hash}\n")
  guid(component "Component ${PLATFORM} greet/${name}")
  set(win64 "")
  if(PROGRAMFILES STREQUAL ProgramFiles64Folder)
    set(win64 " Win64=\"yes\"")
  endif()
  string(APPEND COMPONENTS "          <Component Id=\"${name}\" Guid=\"${component}\"${win64}>
            <File Id=\"${name}\" Name=\"${name}\" Source=\"files/${name}\" KeyPath=\"yes\"/>
          </Component>\n")
  string(APPEND REFS "      <ComponentRef Id=\"${name}\"/>\n")
endforeach()
guid(package_code "Package ${VERSION} ${PLATFORM} ${content}")
foreach(text DESCRIPTION PUBLISHER)
  string(REPLACE "&" "&amp;" ${text} "${${text}}")
  string(REPLACE "<" "&lt;" ${text} "${${text}}")
  string(REPLACE "\"" "&quot;" ${text} "${${text}}")
endforeach()
# wixl takes a source by a relative path alone
file(REMOVE_RECURSE ${WORK}/msi)
file(COPY ${STAGED}/ DESTINATION ${WORK}/msi/files)
# The cabinet keeps each file's time: the sources'
set(ENV{TZ} UTC0)
execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH} ${files} WORKING_DIRECTORY ${WORK}/msi/files
  COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/greet.wxs.in ${WORK}/msi/greet.wxs @ONLY)

# wixl and msibuild stamp the time now into the summary information: with libfaketime,
# the clock stopped at the sources' time
string(TIMESTAMP date "%Y-%m-%d %H:%M:%S" UTC) # SOURCE_DATE_EPOCH's
set(at ${CMAKE_COMMAND} -E env LD_PRELOAD=${LIBFAKETIME} "FAKETIME=${date}")
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK}/msi RESULT_VARIABLE failed
    OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "msi.cmake: ${command}: ${said}")
  endif()
endfunction()
string(TOLOWER ${PLATFORM} arch)
file(REMOVE ${MSI}.new)
run(${at} ${WIXL} -a ${arch} -o ${MSI}.new greet.wxs)
# The system PATH starts with greet's folder, from its install to its removal. Windows
# Installer takes an entry out again with its separator; Wine's takes an appended one
# ([~];VALUE) out without it, and leaves a ";" at PATH's end: a prepended one leaves
# PATH as it was under both.
file(WRITE ${WORK}/msi/Environment.idt "Environment\tName\tValue\tComponent_
s72\tl255\tL255\ts72
Environment\tEnvironment
PATH\t=-*PATH\t[INSTALLDIR];[~]\tgreet.exe
")
execute_process(COMMAND ${MSIINFO} export ${MSI}.new InstallExecuteSequence
  OUTPUT_FILE ${WORK}/msi/InstallExecuteSequence.idt RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "msi.cmake: msiinfo cannot read ${MSI}.new")
endif()
file(APPEND ${WORK}/msi/InstallExecuteSequence.idt
  "RemoveEnvironmentStrings\t\t3300\nWriteEnvironmentStrings\t\t5200\n")
run(${at} ${MSIBUILD} ${MSI}.new -i Environment.idt InstallExecuteSequence.idt)
# the summary's package code, which wixl draws at random
run(${at} ${MSIBUILD} ${MSI}.new -s "greet ${VERSION}" "${PUBLISHER}" "${PLATFORM}\;1033" "{${package_code}}")
file(RENAME ${MSI}.new ${MSI})
