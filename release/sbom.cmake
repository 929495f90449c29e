# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The CycloneDX 1.5 SBOM of one package, read from the package itself: sbom.sh runs
# it, as cmake -DDPKG_QUERY=PATH -DPACKAGE=FILE -DSBOM=FILE -DVERSION=V
# -DLINKED=FILE -DWORK=DIR -P sbom.cmake, with the dpkg-query configure found (and
# -DMSIEXTRACT=PATH, msitools' msiextract, for an MSI).
# The BOM's subject is the package; its components are the files the package holds,
# each with its SHA-256; the executable's own components are the libraries linked into
# it (LINKED: a build's static-libraries.txt, NAME|LICENSE|ARCHIVE a line), each with the
# version of the Debian package that holds the archive, and the executable depends on
# them. Its serial number is made of the package's checksum and its time is the sources'
# (SOURCE_DATE_EPOCH), so the same package gives the same SBOM.
get_filename_component(package_name ${PACKAGE} NAME)
set(files ${WORK}/files)
file(REMOVE_RECURSE ${files})
if(package_name MATCHES "\\.msi$")
  # its files as msiextract lays them out, which names a Program Files folder of its
  # own: each is named from the folder it is installed in, greet/FILE
  file(MAKE_DIRECTORY ${WORK}/msi)
  execute_process(COMMAND ${MSIEXTRACT} -C ${WORK}/msi ${PACKAGE} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE exe ${WORK}/msi/*/greet.exe)
  get_filename_component(exe "${exe}" DIRECTORY)
  file(COPY ${exe} DESTINATION ${files})
  file(REMOVE_RECURSE ${WORK}/msi)
else()
  file(ARCHIVE_EXTRACT INPUT ${PACKAGE} DESTINATION ${files})
endif()
if(package_name MATCHES "\\.deb$") # an ar archive, whose data.tar holds the files
  file(REMOVE_RECURSE ${WORK}/deb)
  file(RENAME ${files} ${WORK}/deb)
  file(GLOB data ${WORK}/deb/data.tar.*)
  file(ARCHIVE_EXTRACT INPUT ${data} DESTINATION ${files})
endif()
file(GLOB_RECURSE paths LIST_DIRECTORIES false RELATIVE ${files} ${files}/*)
list(SORT paths)

include(${CMAKE_CURRENT_LIST_DIR}/json.cmake)
function(sha256 out file)
  file(SHA256 ${file} hash)
  json(hash alg "\"SHA-256\"" content "\"${hash}\"")
  set(${out} "[${hash}]" PARENT_SCOPE)
endfunction()
function(licensed out expression) # a license of SPDX's list, or an SPDX expression
  if(expression MATCHES " ")
    quoted(expression "${expression}")
    set(${out} "[{\"expression\":${expression}}]" PARENT_SCOPE)
  else()
    set(${out} "[{\"license\":{\"id\":\"${expression}\"}}]" PARENT_SCOPE)
  endif()
endfunction()
licensed(mit MIT)

# The libraries linked into the executable.
set(libraries "[]")
set(library_refs "[]")
file(STRINGS ${LINKED} linked)
foreach(line ${linked})
  string(REPLACE "|" ";" line "${line}")
  list(GET line 0 name)
  list(GET line 1 license)
  list(GET line 2 archive)
  # the Debian package that holds the archive, with its version and architecture, by the
  # dpkg record of the root it is unpacked in: this machine's, or the folder of another
  # release's C library that tests/roots.sh fetched, whose record dpkg keeps in it
  get_filename_component(root "${archive}" DIRECTORY)
  while(NOT root STREQUAL "/" AND NOT EXISTS "${root}/var/lib/dpkg/status")
    get_filename_component(root "${root}" DIRECTORY)
  endwhile()
  string(REGEX REPLACE "/$" "" root "${root}")
  string(LENGTH "${root}" length)
  string(SUBSTRING "${archive}" ${length} -1 recorded)
  set(query ${DPKG_QUERY} "--admindir=${root}/var/lib/dpkg")
  execute_process(COMMAND ${query} -S "${recorded}" OUTPUT_VARIABLE deb
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ":? .*" "" deb "${deb}")
  execute_process(COMMAND ${query} -W "-f=\${Package} \${Version} \${Architecture}" ${deb}
    OUTPUT_VARIABLE deb COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE " " ";" deb "${deb}")
  list(GET deb 0 deb_package)
  list(GET deb 1 deb_version)
  list(GET deb 2 deb_arch)
  licensed(license "${license}")
  quoted(version "${deb_version}")
  string(REPLACE ":" "%3A" purl_version "${deb_version}") # as a purl writes them
  string(REPLACE "+" "%2B" purl_version "${purl_version}")
  json(library type "\"library\"" bom-ref "\"library:${name}\"" name "\"${name}\""
    version "${version}" licenses "${license}"
    description "\"linked statically from ${archive}\""
    purl "\"pkg:deb/debian/${deb_package}@${purl_version}?arch=${deb_arch}\"")
  string(JSON n LENGTH "${libraries}")
  string(JSON libraries SET "${libraries}" ${n} "${library}")
  string(JSON library_refs SET "${library_refs}" ${n} "\"library:${name}\"")
endforeach()

# The files, the executable with what is linked into it.
set(components "[]")
set(dependencies "[]")
set(executables 0)
foreach(path ${paths})
  sha256(hashes ${files}/${path})
  json(component type "\"file\"" bom-ref "\"file:${path}\"" name "\"${path}\"" hashes "${hashes}")
  # the program, in whatever folder the install put it: greet or greet.exe, and an ELF or
  # PE image (a file of another kind may have its name, such as lintian's overrides)
  set(magic "")
  if(path MATCHES "(^|/)greet(\\.exe)?$")
    file(READ ${files}/${path} magic LIMIT 4 HEX)
  endif()
  if(magic MATCHES "^(7f454c46|4d5a)")
    math(EXPR executables "${executables} + 1")
    string(JSON component SET "${component}" version "\"${VERSION}\"")
    string(JSON component SET "${component}" licenses "${mit}")
    string(JSON component SET "${component}" components "${libraries}")
    json(depends ref "\"file:${path}\"" dependsOn "${library_refs}")
    string(JSON dependencies SET "${dependencies}" 0 "${depends}")
  endif()
  string(JSON n LENGTH "${components}")
  string(JSON components SET "${components}" ${n} "${component}")
endforeach()
if(NOT executables EQUAL 1)
  message(FATAL_ERROR "${PACKAGE} holds ${executables} programs, not one: ${paths}")
endif()
foreach(library ${linked})
  string(REPLACE "|" ";" library "${library}")
  list(GET library 0 name)
  string(JSON n LENGTH "${dependencies}")
  string(JSON dependencies SET "${dependencies}" ${n} "{\"ref\":\"library:${name}\",\"dependsOn\":[]}")
endforeach()

sha256(package_hashes ${PACKAGE})
string(JSON package_sha256 GET "${package_hashes}" 0 content)
# A name-based (SHA-1) UUID of the package's checksum, in the URL namespace.
string(UUID serial NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8
  NAME "urn:greet:package:sha256:${package_sha256}" TYPE SHA1)
string(TIMESTAMP time "%Y-%m-%dT%H:%M:%SZ" UTC)
json(subject type "\"application\"" bom-ref "\"package\"" name "\"greet\"" version "\"${VERSION}\""
  description "\"the package ${package_name}\"" licenses "${mit}" hashes "${package_hashes}")
json(metadata timestamp "\"${time}\"" lifecycles "[{\"phase\":\"build\"}]" component "${subject}")
json(bom "$schema" "\"http://cyclonedx.org/schema/bom-1.5.schema.json\"" bomFormat "\"CycloneDX\""
  specVersion "\"1.5\"" serialNumber "\"urn:uuid:${serial}\"" version 1 metadata "${metadata}"
  components "${components}" dependencies "${dependencies}"
  compositions "[{\"aggregate\":\"complete\",\"assemblies\":[\"package\"]}]")
file(WRITE ${SBOM} "${bom}\n")
