# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The manifests of Windows' package managers for the .zips: winget's, in its multi-file
# form (a version, a default locale and an installer manifest, of manifest version 1.6.0,
# which winget 1.6 and later read), and scoop's greet.json. Each installs greet.exe from
# the .zip of the Windows' architecture as a portable command, greet (winget also from
# the MSI, where there is one), from where the
# release is downloaded. The build runs it as cmake -DFACTS=FILE -P manifests.cmake, where
# FACTS (packages.cmake writes it) sets VERSION, DESCRIPTION, HOMEPAGE (may be empty),
# ADDRESS (the folder the .zips are downloaded from), LICENSE (the file whose copyright
# line names the publisher), ID and LOCALE (winget's package identifier and locale),
# ZIPS, ARCHITECTURES (each .zip's, from its row: WINGET=SCOOP, as winget and scoop name
# it), MSIS and MSI_ARCHITECTURES (each MSI's, as winget names it), MSIINFO (msitools'),
# and MANIFESTS: the version, installer and locale manifests, then greet.json.
# Nothing in them varies but what they are made of, so the same .zips give the same bytes.
include(${FACTS})
list(GET MANIFESTS 0 version_manifest)
list(GET MANIFESTS 1 installer_manifest)
list(GET MANIFESTS 2 locale_manifest)
list(GET MANIFESTS 3 scoop_manifest)
file(STRINGS ${LICENSE} publisher REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [-0-9, ]*" "" publisher "${publisher}")
if(NOT publisher)
  message(FATAL_ERROR "${LICENSE} has no line \"Copyright (c) YEAR NAME\" to name the publisher by")
endif()
set(manifest_version 1.6.0)

# Every value as a JSON string, which YAML reads as the same double-quoted string.
include(${CMAKE_CURRENT_LIST_DIR}/json.cmake)
foreach(fact VERSION DESCRIPTION HOMEPAGE ID LOCALE publisher manifest_version)
  quoted(q_${fact} "${${fact}}")
endforeach()
# The head of every winget manifest: the schema an editor checks it against, and the
# package and version it is of.
function(winget_head out type)
  set(${out} "# yaml-language-server: $schema=https://aka.ms/winget-manifest.${type}.${manifest_version}.schema.json

PackageIdentifier: ${q_ID}
PackageVersion: ${q_VERSION}
" PARENT_SCOPE)
endfunction()
function(winget_tail out type)
  set(${out} "ManifestType: \"${type}\"
ManifestVersion: ${q_manifest_version}
" PARENT_SCOPE)
endfunction()

# Each .zip, in the table's order, with its SHA-256 and the architecture each manager
# gives it, as its row names it.
set(installers "")
set(architectures "")
foreach(zip ${ZIPS})
  get_filename_component(name ${zip} NAME)
  list(POP_FRONT ARCHITECTURES archs)
  string(REGEX REPLACE "=.*" "" winget_arch "${archs}")
  string(REGEX REPLACE "^[^=]*=" "" scoop_arch "${archs}")
  file(SHA256 ${zip} sha256)
  string(TOUPPER ${sha256} upper)
  quoted(url "${ADDRESS}/${name}")
  string(APPEND installers "  - Architecture: \"${winget_arch}\"
    InstallerType: \"zip\"
    NestedInstallerType: \"portable\"
    NestedInstallerFiles:
      - RelativeFilePath: \"greet.exe\"
        PortableCommandAlias: \"greet\"
    InstallerUrl: ${url}
    InstallerSha256: \"${upper}\"
")
  if(architectures)
    string(APPEND architectures ",\n")
  endif()
  string(APPEND architectures "        \"${scoop_arch}\": {
            \"url\": ${url},
            \"hash\": \"${sha256}\"
        }")
endforeach()

winget_head(head version)
winget_tail(tail version)
file(WRITE ${version_manifest} "${head}DefaultLocale: ${q_LOCALE}
${tail}")

# Each MSI beside the .zip of its architecture: the MSI for a machine's install, into
# Program Files and on the system PATH, which winget upgrades by installing the newer MSI
# over it (its major upgrade removes the older), and the .zip for a user's, portable.
# winget knows an installed MSI by its ProductCode, read from the MSI itself.
foreach(msi ${MSIS})
  get_filename_component(name ${msi} NAME)
  list(POP_FRONT MSI_ARCHITECTURES winget_arch)
  file(SHA256 ${msi} sha256)
  string(TOUPPER ${sha256} upper)
  quoted(url "${ADDRESS}/${name}")
  execute_process(COMMAND ${MSIINFO} export ${msi} Property OUTPUT_VARIABLE properties
    COMMAND_ERROR_IS_FATAL ANY)
  if(NOT properties MATCHES "\nProductCode\t({[-0-9A-F]+})")
    message(FATAL_ERROR "${msi} has no ProductCode")
  endif()
  string(APPEND installers "  - Architecture: \"${winget_arch}\"
    InstallerType: \"msi\"
    Scope: \"machine\"
    InstallerUrl: ${url}
    InstallerSha256: \"${upper}\"
    ProductCode: \"${CMAKE_MATCH_1}\"
    UpgradeBehavior: \"install\"
")
endforeach()

# Each .zip holds greet.exe at its top, which winget puts on PATH as the command greet.
winget_head(head installer)
winget_tail(tail installer)
file(WRITE ${installer_manifest} "${head}Installers:
${installers}${tail}")

winget_head(head defaultLocale)
winget_tail(tail defaultLocale)
set(url "")
if(HOMEPAGE)
  set(url "PackageUrl: ${q_HOMEPAGE}\n")
endif()
file(WRITE ${locale_manifest} "${head}PackageLocale: ${q_LOCALE}
Publisher: ${q_publisher}
PackageName: \"greet\"
${url}License: \"MIT\"
ShortDescription: ${q_DESCRIPTION}
${tail}")

set(url "")
if(HOMEPAGE)
  set(url "    \"homepage\": ${q_HOMEPAGE},\n")
endif()
file(WRITE ${scoop_manifest} "{
    \"version\": ${q_VERSION},
    \"description\": ${q_DESCRIPTION},
${url}    \"license\": \"MIT\",
    \"architecture\": {
${architectures}
    },
    \"bin\": \"greet.exe\"
}
")
