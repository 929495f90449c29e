# SPDX-License-Identifier: MIT
# The release, made of what is installed (cmake/install.cmake). Each build packs itself
# with CPack: a .tar.gz for Linux, a .zip for Windows, of what `cmake --install --strip`
# installs. The
# build on this machine has `packages`, the release: every target's packages, in
# build/packages, each made by a step of its own in this folder from what `cmake
# --install` stages of its build (stage.sh), each program stripped by its target's strip:
#   archive.sh   the .tar.gz or .zip, CPack's of the stage
#   deb.sh       a .deb of each Linux build, rpm.sh an .rpm where rpmbuild is installed
#                (greet.rpm.in), of the program component (linux-package.sh)
#   msi.sh       an MSI of each Windows build whose row names its platform (msi.cmake)
#   pacman.sh    a pacman package of each Linux build whose row names Arch's architecture,
#                packed by makepkg (makepkg.sh)
#   source-archive.sh  the source archive, and pkgbuild.sh the PKGBUILD that builds it
#   sbom.sh      beside every package its CycloneDX SBOM, PACKAGE.cdx.json (sbom.cmake)
#   image.sh     the container image of every Linux target under one index (image.cmake),
#                without an SBOM: it holds layers, not the files themselves
#   sums.sh      SHA256SUMS of them all, signed by sign.sh where a key is given
# and, of the .zips, the manifests of winget and scoop (manifests.cmake), and the release
# notes, of NEWS (news.cmake). Each package is an output of what it holds, so an edit or
# a changed setting reaches it at the next build. Modes are fixed (directories 0755,
# files 0644, programs 0755) whatever the builder's umask, and times are the sources'
# (epoch.sh).
set(release ${PROJECT_SOURCE_DIR}/release) # the steps that pack, and what they pack with
set(staging ${release}/stage.sh)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PROJECT_CONFIG_FILE ${release}/cpack.cmake)
set(CPACK_STRIP_FILES TRUE) # CMake's package target installs as `cmake --install --strip`
set(CPACK_GREET_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_GREET_TOOLS ${GREET_TOOLS})
# package_source: the files the project tracks, laid out as it packs them (cpack.cmake).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_GREET_SOURCE_TREE "${PROJECT_BINARY_DIR}/source-tree")

# The name CPack gives a target's package, its row's ARCHIVE (install.cmake).
set(CPACK_SYSTEM_NAME ${GREET_ARCHIVE})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

# A packages target that makes none, removes those left from other settings, and says why.
function(greet_no_packages why)
  message(STATUS "${why}: no packages are made")
  set(GREET_NO_PACKAGES "no packages: ${why}" PARENT_SCOPE)
  add_custom_target(packages VERBATIM
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/packages ${PROJECT_BINARY_DIR}/oci
    COMMAND ${CMAKE_COMMAND} -E echo "${why}"
    COMMAND ${CMAKE_COMMAND} -E false)
endfunction()

# Packages are made of the musl build alone: a static glibc would ship LGPL code, and
# with it the duty to let users relink, which these packages do not take on.
if(NOT greet_libc STREQUAL musl)
  set(why "greet is linked against ${greet_libc}, and packages are made of the musl build only")
  set(GREET_NO_PACKAGES "no packages: ${why}")
  # The sources may still be packed; CMake's package target says why it makes nothing
  # (cpack.cmake).
  set(CPACK_GREET_REFUSED "${why}: build with musl (musl-dev), or set GREET_LIBC=musl")
  set(CPACK_GENERATOR TGZ)
  include(CPack)
  if(NOT CMAKE_CROSSCOMPILING AND GREET_REQUIRE_ALL_TARGETS AND NOT GREET_SANITIZE)
    message(FATAL_ERROR "${why}: no packages are made, and GREET_REQUIRE_ALL_TARGETS asks for every "
      "target's: install musl-dev")
  elseif(NOT CMAKE_CROSSCOMPILING)
    greet_no_packages("${why}")
  else()
    message(STATUS "${why}: no packages are made")
  endif()
  return()
endif()
# The .tar.gz alone carries a README: a .deb's user has the man page and dpkg.
configure_file(doc/README-Linux.txt README @ONLY)
file(GENERATE OUTPUT readme.cmake CONTENT "file(INSTALL [[${PROJECT_BINARY_DIR}/README]]
  DESTINATION \"\${CMAKE_INSTALL_PREFIX}\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)\n")
set(CPACK_INSTALL_SCRIPTS ${PROJECT_BINARY_DIR}/readme.cmake)
set(CPACK_GENERATOR TGZ)
include(CPack)
if(CMAKE_CROSSCOMPILING)
  return()
endif()
# Every package names the Debian version of the musl it carries (the .deb's Built-Using,
# each SBOM), which dpkg-query tells; and holds greet stripped, by the strip of its
# target (crossbuilds.cmake), as the build strips nothing.
if(NOT GREET_linux_STRIP)
  greet_no_packages("strip (binutils) is not installed, which strips greet as it is packed")
  return()
elseif(NOT GREET_DPKG_QUERY)
  greet_no_packages("dpkg-query (dpkg) is not installed, which tells the Debian version of the musl that every package names")
  return()
endif()

# Where a release's files are downloaded from, as the files that point at them give it
# (Windows' package managers' manifests, the image's source): a placeholder, in a domain
# that never resolves, until it is set.
set(GREET_RELEASE_URL "" CACHE STRING
  "the address of the folder a release's files are downloaded from (empty: a placeholder)")
set(GREET_RELEASE_ADDRESS ${GREET_RELEASE_URL})
if(NOT GREET_RELEASE_ADDRESS)
  set(GREET_RELEASE_ADDRESS https://greet.invalid/releases/${PROJECT_VERSION})
endif()
# A folder's address, to which a file's name is added: of a URL's characters that need
# no escape in YAML, JSON or a CMake list, with no query or fragment, and without the
# slash at its end.
if(NOT GREET_RELEASE_ADDRESS MATCHES "^https?://[-A-Za-z0-9._~:/@!$&'()*+,=%]+$")
  message(FATAL_ERROR "GREET_RELEASE_URL is not the http:// or https:// address of a "
    "folder, of a URL's characters alone and without ? or #: ${GREET_RELEASE_URL}")
endif()
string(REGEX REPLACE "/+$" "" GREET_RELEASE_ADDRESS "${GREET_RELEASE_ADDRESS}")

# Every target's packages, from the table of targets. They are dated by the sources, so
# a new commit makes them again.
# (The file has a name other than the target's: Ninja knows both by one name space.)
set(epoch ${PROJECT_BINARY_DIR}/source-epoch)
add_custom_target(epoch ALL BYPRODUCTS ${epoch} VERBATIM
  COMMAND ${CMAKE_COMMAND} -E env ${GREET_TOOLS}
    sh ${PROJECT_SOURCE_DIR}/cmake/epoch.sh ${PROJECT_SOURCE_DIR} ${epoch})
set(out ${PROJECT_BINARY_DIR}/packages)
set(made "")
set(zips "")
set(zip_archs "")
set(GREET_PACKAGE_CHECKS "")
# Each package's SBOM, of the package and what its build linked statically.
function(greet_sbom package)
  add_custom_command(OUTPUT ${package}.cdx.json VERBATIM
    COMMAND ${env} VERSION=${PROJECT_VERSION} sh ${release}/sbom.sh ${package} ${package}.cdx.json
    DEPENDS ${package} ${dir}/static-libraries.txt ${release}/sbom.sh ${release}/sbom.cmake
      ${release}/json.cmake ${staging}
      ${epoch})
  set(made ${made} ${package}.cdx.json PARENT_SCOPE)
endfunction()
# NEWS, which the .deb's changelog, the .rpm's %changelog and the release notes are made
# of, by news.cmake alone: the release notes are the current version's entry.
set(news ${PROJECT_SOURCE_DIR}/NEWS ${release}/news.cmake)
set(notes ${out}/greet-${PROJECT_VERSION}-release-notes.txt)
add_custom_command(OUTPUT ${notes} VERBATIM
  COMMAND ${CMAKE_COMMAND} -DNEWS=${PROJECT_SOURCE_DIR}/NEWS -DVERSION=${PROJECT_VERSION}
    -DFORMAT=notes -DOUT=${notes} -P ${release}/news.cmake
  DEPENDS ${news})
list(APPEND made ${notes})
list(APPEND GREET_PACKAGE_CHECKS ${notes})
set(images "")
set(image_inputs "")
set(image_checks "")
set(GREET_NO_IMAGE "")
# A package format whose tool is not installed is left out, and configure says so; a
# release, which asks for every target's packages (GREET_REQUIRE_ALL_TARGETS), stops there.
function(greet_no_format why)
  if(GREET_REQUIRE_ALL_TARGETS)
    message(FATAL_ERROR "${why}, and GREET_REQUIRE_ALL_TARGETS asks for every target's packages")
  endif()
  message(STATUS "${why}")
endfunction()
if(NOT GREET_DPKG_DEB)
  greet_no_format("dpkg-deb (dpkg) is not installed: no .deb is made")
endif()
if(NOT GREET_RPMBUILD)
  greet_no_format("rpmbuild (rpm) is not installed: no .rpm is made")
endif()
# An MSI beside the .zip of each Windows row that names its platform (MSI): made by wixl
# of a WiX source and finished by msibuild (msi.cmake), with libfaketime, which holds the
# clock at the sources' time for them. Without them, none is made; a release needs them.
set(GREET_NO_MSI "")
foreach(tool WIXL=wixl MSIBUILD=msibuild MSIINFO=msiinfo)
  string(REGEX REPLACE "=.*" "" var ${tool})
  string(REGEX REPLACE ".*=" "" program ${tool})
  greet_find_program(GREET_${var} ${program})
  if(NOT GREET_${var})
    string(APPEND GREET_NO_MSI " ${program}")
  endif()
endforeach()
# libfaketime itself, preloaded: the faketime wrapper shares its clock through a
# semaphore named by its process ID, which one left by a killed wrapper makes it refuse
greet_find(library GREET_LIBFAKETIME NAMES libfaketime.so.1 PATH_SUFFIXES faketime)
if(NOT GREET_LIBFAKETIME)
  string(APPEND GREET_NO_MSI " libfaketime")
endif()
if(GREET_NO_MSI)
  set(GREET_NO_MSI "not installed:${GREET_NO_MSI} (wixl, msitools, libfaketime): no MSI is made")
  greet_no_format("${GREET_NO_MSI}")
endif()
set(msis "")
set(msi_archs "")
file(CONFIGURE OUTPUT msi-facts.cmake @ONLY CONTENT [[
set(WIXL [==[@GREET_WIXL@]==])
set(MSIBUILD [==[@GREET_MSIBUILD@]==])
set(MSIINFO [==[@GREET_MSIINFO@]==])
set(LIBFAKETIME [==[@GREET_LIBFAKETIME@]==])
set(LICENSE [==[@PROJECT_SOURCE_DIR@/LICENSE]==])
set(DESCRIPTION [==[@PROJECT_DESCRIPTION@]==])
]])
foreach(name ${GREET_BUILT})
  set(dir ${GREET_${name}_DIR})
  set(system ${GREET_${name}_SYSTEM})
  if(name STREQUAL linux)
    set(program greet man)
    foreach(format deb rpm)
      if(TARGET greet-${format})
        list(APPEND program greet-${format})
      endif()
    endforeach()
  else()
    set(program ${name})
  endif()
  set(archive ${out}/greet-${PROJECT_VERSION}-${GREET_${name}_ARCHIVE})
  # (CONFIG: the configuration being built, whose install a multi-config build's is)
  set(env ${CMAKE_COMMAND} -E env ${GREET_TOOLS} SOURCE=${PROJECT_SOURCE_DIR} BUILD=${dir}
    CONFIG=$<CONFIG>)
  # how CPack and the install pack a build, and when: an edited setting changes these
  set(packing ${program} ${dir}/CPackConfig.cmake ${dir}/cmake_install.cmake ${staging}
    ${release}/cpack.cmake
    ${epoch})
  if(system STREQUAL Windows)
    add_custom_command(OUTPUT ${archive}.zip VERBATIM
      COMMAND ${env} sh ${release}/archive.sh ${archive}.zip
      DEPENDS ${packing} ${release}/archive.sh ${dir}/greet.exe ${dir}/README.txt ${dir}/LICENSE.txt)
    list(APPEND made ${archive}.zip)
    list(APPEND zips ${archive}.zip)
    if(NOT GREET_${name}_WINGET OR NOT GREET_${name}_SCOOP)
      message(FATAL_ERROR "the row of ${name} names no WINGET or SCOOP architecture for its .zip")
    endif()
    list(APPEND zip_archs ${GREET_${name}_WINGET}=${GREET_${name}_SCOOP})
    greet_sbom(${archive}.zip)
    # what its README says greet.exe is and asks for, as its row gives it
    list(GET GREET_${name}_WINDOWS 0 1 asks)
    list(JOIN asks = asks)
    list(APPEND GREET_PACKAGE_CHECKS "${archive}.zip=${GREET_${name}_KIND}=${asks}")
    if(GREET_${name}_MSI AND NOT GREET_NO_MSI)
      set(msi ${archive}.msi)
      set(sign "")
      if(GREET_AUTHENTICODE_CERTIFICATE)
        find_program(GREET_OSSLSIGNCODE osslsigncode REQUIRED)
        set(sign COMMAND ${CMAKE_COMMAND} -E env ${GREET_TOOLS} OSSLSIGNCODE=${GREET_OSSLSIGNCODE}
          sh ${release}/sign.sh exe ${PROJECT_SOURCE_DIR}
          ${GREET_AUTHENTICODE_CERTIFICATE} ${GREET_AUTHENTICODE_KEY} ${msi})
      endif()
      add_custom_command(OUTPUT ${msi} VERBATIM
        COMMAND ${env} VERSION=${PROJECT_VERSION} PLATFORM=${GREET_${name}_MSI}
          PROGRAMFILES=${GREET_${name}_PROGRAMFILES} FACTS=${PROJECT_BINARY_DIR}/msi-facts.cmake
          sh ${release}/msi.sh ${msi}
        ${sign}
        DEPENDS ${packing} ${dir}/greet.exe ${dir}/README.txt ${dir}/LICENSE.txt
          ${PROJECT_BINARY_DIR}/msi-facts.cmake ${release}/msi.sh ${release}/msi.cmake
          ${release}/greet.wxs.in ${PROJECT_SOURCE_DIR}/LICENSE
          ${archive}.zip) # after CPack's stage of the same build
      list(APPEND made ${msi})
      list(APPEND msis ${msi})
      list(APPEND msi_archs ${GREET_${name}_WINGET})
      greet_sbom(${msi})
      # the MSI and the .zip whose greet.exe it installs, for the checks
      set(GREET_${name}_MSI_FILE ${msi})
      set(GREET_${name}_ZIP_FILE ${archive}.zip)
      list(APPEND GREET_PACKAGE_CHECKS "${msi}=${archive}.zip")
    endif()
    continue()
  endif()
  # musl's notice, of the musl it is linked with: this machine's, or another release's
  set(notice ${GREET_${name}_MUSL_NOTICE})
  set(inputs ${packing} ${dir}/greet ${dir}/greet.1.gz ${dir}/README
    ${PROJECT_SOURCE_DIR}/LICENSE ${notice})
  # the last package made of a stage of this build, after which the next one stages it
  set(GREET_${name}_STAGED ${archive}.tar.gz)
  add_custom_command(OUTPUT ${archive}.tar.gz VERBATIM
    COMMAND ${env} sh ${release}/archive.sh ${archive}.tar.gz
    DEPENDS ${inputs} ${release}/archive.sh)
  list(APPEND made ${archive}.tar.gz)
  greet_sbom(${archive}.tar.gz)
  set(deb_arch ${GREET_${name}_DEB})
  list(APPEND GREET_PACKAGE_CHECKS ${archive}.tar.gz=${deb_arch})
  set(run ${GREET_${name}_RUN})
  if(GREET_${name}_CANNOT_RUN)
    set(run none)
  endif()
  set(platform ${GREET_${name}_OCI})
  if(platform)
    list(APPEND images ${platform}=${dir}/greet=${GREET_${name}_STRIP}=${notice})
    list(APPEND image_inputs ${dir}/greet ${notice} ${program}) # the file, after the build that makes it
    list(APPEND image_checks ${name}=${platform}=${archive}.tar.gz=${deb_arch}=${run})
  else()
    # no platform to put it under: its image's check fails, and says so
    list(APPEND image_checks ${name}==${archive}.tar.gz=${deb_arch}=${run})
  endif()
  if(GREET_DPKG_DEB)
    set(libc_archive ${GREET_${name}_MUSL_DIR}/libc.a)
    set(deb ${out}/greet_${PROJECT_VERSION}_${deb_arch}.deb)
    add_custom_command(OUTPUT ${deb} VERBATIM
      COMMAND ${env} VERSION=${PROJECT_VERSION} ARCH=${deb_arch} "SUMMARY=${GREET_SUMMARY}"
        "HOMEPAGE=${PROJECT_HOMEPAGE_URL}" LIBC_ARCHIVE=${libc_archive}
        LIBC_NOTICE=${notice} PROGRAM=${dir}/deb/greet STRIP=${GREET_${name}_STRIP}
        sh ${release}/deb.sh ${deb}
      DEPENDS ${inputs} ${dir}/deb/greet ${libc_archive} ${release}/lintian-overrides ${release}/linux-package.sh
        ${news}
        ${archive}.tar.gz) # after CPack, which builds in the same folder
    list(APPEND made ${deb})
    set(GREET_${name}_STAGED ${deb})
    greet_sbom(${deb})
    list(APPEND GREET_PACKAGE_CHECKS "${deb}=${run}")
  endif()
  if(NOT GREET_RPMBUILD)
    continue()
  endif()
  set(rpm_arch ${GREET_${name}_RPM})
  set(rpm ${out}/greet-${PROJECT_VERSION}-1.${rpm_arch}.rpm)
  add_custom_command(OUTPUT ${rpm} VERBATIM
    COMMAND ${env} VERSION=${PROJECT_VERSION} ARCH=${rpm_arch} "SUMMARY=${PROJECT_DESCRIPTION}"
      "HOMEPAGE=${PROJECT_HOMEPAGE_URL}" LIBC_NOTICE=${notice} PROGRAM=${dir}/rpm/greet
      STRIP=${GREET_${name}_STRIP} sh ${release}/rpm.sh ${rpm}
    DEPENDS ${inputs} ${dir}/rpm/greet ${release}/greet.rpm.in ${release}/linux-package.sh ${news}
      ${archive}.tar.gz ${deb}) # one staging of a build at a time (stage.sh)
  list(APPEND made ${rpm})
  set(GREET_${name}_STAGED ${rpm})
  greet_sbom(${rpm})
  list(APPEND GREET_PACKAGE_CHECKS "${rpm}=${deb_arch}=${run}")
endforeach()
# The source archive, as package_source packs it, beside the packages: the PKGBUILD
# builds from it. Packed at every build, since which files git tracks is known then
# alone, and rewritten only when it changes (source-archive.sh).
set(source_archive ${out}/greet-${PROJECT_VERSION}-Source.tar.gz)
add_custom_target(source-archive BYPRODUCTS ${source_archive} VERBATIM
  COMMAND ${CMAKE_COMMAND} -E env ${GREET_TOOLS} SOURCE=${PROJECT_SOURCE_DIR}
    BUILD=${PROJECT_BINARY_DIR} sh ${release}/source-archive.sh ${source_archive})
add_dependencies(source-archive epoch)
list(APPEND made ${source_archive})
list(APPEND GREET_PACKAGE_CHECKS ${source_archive})
# The source RPM that every .rpm names as its source: the .rpm's recipe and the source
# archive, which rpmbuild --rebuild builds greet from (rpm.sh).
if(GREET_RPMBUILD)
  set(srpm ${out}/greet-${PROJECT_VERSION}-1.src.rpm)
  add_custom_command(OUTPUT ${srpm} VERBATIM
    COMMAND ${CMAKE_COMMAND} -E env ${GREET_TOOLS} SOURCE=${PROJECT_SOURCE_DIR}
      VERSION=${PROJECT_VERSION} "SUMMARY=${PROJECT_DESCRIPTION}" "HOMEPAGE=${PROJECT_HOMEPAGE_URL}"
      SOURCE_ARCHIVE=${source_archive} sh ${release}/rpm.sh ${srpm}
    DEPENDS ${source_archive} source-archive ${release}/rpm.sh ${release}/greet.rpm.in
      ${release}/linux-package.sh ${news} ${epoch})
  list(APPEND made ${srpm})
  list(APPEND GREET_PACKAGE_CHECKS ${srpm})
endif()
# Where makepkg is installed, the PKGBUILD that builds the source archive, pinned by its
# SHA-256, and its .SRCINFO, in a folder of their own as the AUR takes them; and a
# pacman package of each Linux target that Arch names (its row's PACMAN), of what its
# build installed, packed by makepkg (pacman.sh).
greet_find_program(GREET_MAKEPKG makepkg)
set(GREET_PACMAN_CHECKS "")
if(NOT GREET_MAKEPKG)
  greet_no_format("makepkg is not installed: no PKGBUILD and no pacman package are made")
else()
  set(PACMAN_ARCHS "")
  foreach(name ${GREET_PACMAN_ARCHS})
    string(APPEND PACMAN_ARCHS " '${name}'")
  endforeach()
  string(STRIP "${PACMAN_ARCHS}" PACMAN_ARCHS)
  set(PACMAN_URL "")
  if(PROJECT_HOMEPAGE_URL)
    set(PACMAN_URL "url='${PROJECT_HOMEPAGE_URL}'\n")
  endif()
  set(SHA256 "@SHA256@") # filled in at build time, of the archive
  configure_file(release/PKGBUILD.in PKGBUILD.in @ONLY)
  set(pkgbuild ${out}/greet-${PROJECT_VERSION}-pkgbuild)
  add_custom_command(OUTPUT ${pkgbuild}/PKGBUILD ${pkgbuild}/.SRCINFO VERBATIM
    COMMAND ${CMAKE_COMMAND} -E env ${GREET_TOOLS} SOURCE=${PROJECT_SOURCE_DIR}
      BUILD=${PROJECT_BINARY_DIR} GREET_MAKEPKG=${GREET_MAKEPKG}
      sh ${release}/pkgbuild.sh ${pkgbuild} ${source_archive}
    DEPENDS ${source_archive} source-archive ${PROJECT_BINARY_DIR}/PKGBUILD.in ${release}/pkgbuild.sh
      ${release}/makepkg.sh ${staging} ${epoch})
  list(APPEND made ${pkgbuild}/PKGBUILD ${pkgbuild}/.SRCINFO)
  list(APPEND GREET_PACKAGE_CHECKS ${pkgbuild}/PKGBUILD ${pkgbuild}/.SRCINFO)
  set(GREET_PACMAN_CHECKS ${source_archive} ${pkgbuild}/PKGBUILD ${pkgbuild}/.SRCINFO)
  foreach(name ${GREET_BUILT})
    set(arch ${GREET_${name}_PACMAN})
    if(NOT GREET_${name}_SYSTEM STREQUAL Linux OR NOT arch)
      continue()
    endif()
    set(dir ${GREET_${name}_DIR})
    set(program ${name})
    if(name STREQUAL linux)
      set(program greet man)
    endif()
    set(archive ${out}/greet-${PROJECT_VERSION}-${GREET_${name}_ARCHIVE})
    set(notice ${GREET_${name}_MUSL_NOTICE})
    set(env ${CMAKE_COMMAND} -E env ${GREET_TOOLS} SOURCE=${PROJECT_SOURCE_DIR} BUILD=${dir}
      CONFIG=$<CONFIG>)
    set(package ${out}/greet-${PROJECT_VERSION}-1-${arch}.pkg.tar.zst)
    add_custom_command(OUTPUT ${package} VERBATIM
      COMMAND ${env} VERSION=${PROJECT_VERSION} ARCH=${arch} "SUMMARY=${PROJECT_DESCRIPTION}"
        "HOMEPAGE=${PROJECT_HOMEPAGE_URL}" LIBC_NOTICE=${notice} PROGRAM=${dir}/greet
        STRIP=${GREET_${name}_STRIP} GREET_MAKEPKG=${GREET_MAKEPKG} sh ${release}/pacman.sh ${package}
      DEPENDS ${program} ${dir}/cmake_install.cmake ${dir}/greet ${dir}/greet.1.gz
        ${PROJECT_SOURCE_DIR}/LICENSE ${notice} ${release}/pacman.sh ${release}/makepkg.sh
        ${release}/linux-package.sh ${staging} ${epoch}
        ${GREET_${name}_STAGED}) # one staging of a build at a time (stage.sh)
    list(APPEND made ${package})
    greet_sbom(${package})
    list(APPEND GREET_PACKAGE_CHECKS ${package})
    # with what runs its program here (empty: this kernel)
    set(run ${GREET_${name}_RUN})
    if(GREET_${name}_CANNOT_RUN)
      set(run none)
    endif()
    list(APPEND GREET_PACMAN_CHECKS ${package}=${run})
  endforeach()
endif()

# Windows' package managers' manifests of the .zips (manifests.cmake): winget's three
# files, named by its package identifier and locale, and scoop's greet.json, each
# manager's in a folder of its own, as it takes them. What they say but the .zips' bytes
# is written to manifest-facts.cmake, which changes when any of it does, so the manifests
# follow the version, the description, the home page and the release address too.
set(GREET_MANIFESTS "")
if(zips)
  # Publisher.Name, as winget names a package: greet has no publisher's name but its own.
  set(id greet.greet)
  set(locale en-US)
  set(winget ${out}/greet-${PROJECT_VERSION}-winget/${id})
  set(GREET_MANIFESTS ${winget}.yaml ${winget}.installer.yaml ${winget}.locale.${locale}.yaml
    ${out}/greet-${PROJECT_VERSION}-scoop/greet.json)
  file(CONFIGURE OUTPUT manifest-facts.cmake @ONLY CONTENT [[
set(VERSION [==[@PROJECT_VERSION@]==])
set(DESCRIPTION [==[@PROJECT_DESCRIPTION@]==])
set(HOMEPAGE [==[@PROJECT_HOMEPAGE_URL@]==])
set(ADDRESS [==[@GREET_RELEASE_ADDRESS@]==])
set(LICENSE [==[@PROJECT_SOURCE_DIR@/LICENSE]==])
set(ID @id@)
set(LOCALE @locale@)
set(ZIPS [==[@zips@]==])
set(MSIS [==[@msis@]==])
set(MSI_ARCHITECTURES [==[@msi_archs@]==])
set(MSIINFO [==[@GREET_MSIINFO@]==])
set(ARCHITECTURES [==[@zip_archs@]==])
set(MANIFESTS [==[@GREET_MANIFESTS@]==])
]])
  add_custom_command(OUTPUT ${GREET_MANIFESTS} VERBATIM
    COMMAND ${CMAKE_COMMAND} -DFACTS=${PROJECT_BINARY_DIR}/manifest-facts.cmake
      -P ${release}/manifests.cmake
    DEPENDS ${zips} ${msis} ${PROJECT_BINARY_DIR}/manifest-facts.cmake
      ${release}/manifests.cmake ${release}/json.cmake
      ${PROJECT_SOURCE_DIR}/LICENSE)
  list(APPEND made ${GREET_MANIFESTS})
endif()

# The container image of every Linux target, under one index (image.cmake), as an OCI
# layout in build/oci and as its archive beside the packages. What it says of greet is
# written at configure, and only when it changes, so that a changed setting makes it
# again.
execute_process(COMMAND ${GREET_TAR} --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
if(NOT tar_version MATCHES "GNU tar" OR NOT GREET_GZIP)
  set(GREET_NO_IMAGE "GNU tar and gzip are not installed: no container image is made")
endif()
set(GREET_IMAGE_CHECKS "")
if(GREET_NO_IMAGE)
  message(STATUS "${GREET_NO_IMAGE}")
  file(REMOVE_RECURSE ${PROJECT_BINARY_DIR}/oci) # left from other settings
else()
  set(layout ${PROJECT_BINARY_DIR}/oci)
  set(image ${out}/greet-${PROJECT_VERSION}-oci.tar)
  file(CONFIGURE OUTPUT image-settings.cmake @ONLY CONTENT [==[
set(VERSION [=[@PROJECT_VERSION@]=])
set(DESCRIPTION [=[@PROJECT_DESCRIPTION@]=])
set(ADDRESS [=[@GREET_RELEASE_ADDRESS@]=])
set(LICENSE [=[@PROJECT_SOURCE_DIR@/LICENSE]=])
set(IMAGES [=[@images@]=])
set(TAR [=[@GREET_TAR@]=])
set(GZIP [=[@GREET_GZIP@]=])
]==])
  add_custom_command(OUTPUT ${image} ${layout}/index.json VERBATIM
    COMMAND ${CMAKE_COMMAND} -E env ${GREET_TOOLS} SOURCE=${PROJECT_SOURCE_DIR}
      SETTINGS=${PROJECT_BINARY_DIR}/image-settings.cmake sh ${release}/image.sh
      ${image} ${layout}
    DEPENDS ${image_inputs} ${PROJECT_SOURCE_DIR}/LICENSE
      ${PROJECT_BINARY_DIR}/image-settings.cmake ${release}/image.cmake
      ${release}/json.cmake
      ${release}/image.sh ${release}/stage.sh ${PROJECT_SOURCE_DIR}/cmake/epoch.sh
      ${epoch})
  list(APPEND made ${image})
  list(APPEND GREET_PACKAGE_CHECKS ${image})
  # What the image's check takes: the layout, the archive, the time it is dated by, the
  # licenses it carries (this machine's musl's notice), and each target's platform,
  # .tar.gz (whose greet the image's is), Debian architecture and what runs it here.
  set(GREET_IMAGE_CHECKS ${layout} ${image} ${epoch}
    ${PROJECT_SOURCE_DIR}/LICENSE ${GREET_MUSL_NOTICE} ${image_checks})
endif()
add_custom_command(OUTPUT ${out}/SHA256SUMS VERBATIM
  COMMAND sh ${release}/sums.sh ${made}
  DEPENDS ${made} ${release}/sums.sh)
# SHA256SUMS signed with minisign where a key is given: its signature is the one file of
# a release that SHA256SUMS cannot list. The build asks for a key's password, if it has
# one, on the terminal.
set(GREET_SIGNING_KEY "" CACHE FILEPATH
  "minisign's secret key, which signs SHA256SUMS (empty: no signature)")
if(GREET_SIGNING_KEY)
  greet_find_program(GREET_MINISIGN minisign)
  if(NOT GREET_MINISIGN)
    message(FATAL_ERROR "minisign is not installed: SHA256SUMS cannot be signed with GREET_SIGNING_KEY")
  elseif(NOT EXISTS "${GREET_SIGNING_KEY}")
    message(FATAL_ERROR "GREET_SIGNING_KEY is no file: \"${GREET_SIGNING_KEY}\"")
  endif()
  add_custom_command(OUTPUT ${out}/SHA256SUMS.minisig VERBATIM USES_TERMINAL
    COMMAND ${CMAKE_COMMAND} -E env ${GREET_TOOLS} MINISIGN=${GREET_MINISIGN}
      sh ${release}/sign.sh sums ${GREET_SIGNING_KEY} ${out}/SHA256SUMS
      ${PROJECT_VERSION}
    DEPENDS ${out}/SHA256SUMS ${GREET_SIGNING_KEY} ${release}/sign.sh)
  add_custom_target(packages DEPENDS ${out}/SHA256SUMS.minisig)
else()
  # a signature from a build that had a key
  add_custom_target(packages DEPENDS ${out}/SHA256SUMS VERBATIM
    COMMAND ${CMAKE_COMMAND} -E rm -f ${out}/SHA256SUMS.minisig)
endif()
add_dependencies(packages epoch)
# What the packages' checks take: each package, a .tar.gz with the Debian architecture of
# its program, a .deb with what runs its program here, an .rpm with both, a .zip with
# what its row says greet.exe is (KIND) and asks for (WINDOWS' version and name); then the
# manifests, which they list among the packages (tests/manifests.sh checks what they say).
list(APPEND GREET_PACKAGE_CHECKS ${GREET_MANIFESTS} ${out}/SHA256SUMS)
