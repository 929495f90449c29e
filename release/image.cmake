# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The container image of greet: one image for each Linux target, under one index of
# every platform, as an OCI image layout (LAYOUT, a folder) and as that layout in one
# tar archive (ARCHIVE), which podman load and docker load take. image.sh runs it, as
#   cmake -DSETTINGS=FILE -DLAYOUT=DIR -DARCHIVE=FILE -DWORK=DIR -P image.cmake
# where SETTINGS (the build's image-settings.cmake) sets VERSION, DESCRIPTION, ADDRESS
# (where the release is downloaded from), LICENSE, TAR, GZIP and IMAGES, a list of
# PLATFORM=PROGRAM=STRIP=NOTICE: OCI's name of a processor, with its variant after a
# slash where it has one (arm/v7), the static greet built for it, the strip of its
# target, which strips the image's copy (the build strips nothing), and the notice of
# the musl it is linked with.
# Each image is greet alone, on nothing: its one layer holds /usr/bin/greet, the entry
# point, and the licenses it must carry, LICENSE and musl's notice as LICENSE.musl in
# /usr/share/doc/greet, as the .tar.gz lays them out. Every time is the sources'
# (SOURCE_DATE_EPOCH), owners are 0:0, modes fixed and entries sorted, so the same
# programs give the same bytes.
include(${SETTINGS})
set(epoch $ENV{SOURCE_DATE_EPOCH})
string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)
# Sorted entries with the sources' time and root's owner, whoever builds, and no pax
# header that would carry the time of the build or the builder's process number.
set(tar ${TAR} --sort=name --format=posix --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime
  --mtime=@${epoch} --owner=0 --group=0 --numeric-owner)
file(REMOVE_RECURSE ${LAYOUT} ${WORK}/image)
set(blobs ${LAYOUT}/blobs/sha256)
file(MAKE_DIRECTORY ${blobs})

include(${CMAKE_CURRENT_LIST_DIR}/json.cmake)
# A file as a blob of the layout, named by its SHA-256; its descriptor (media type,
# digest and size), with these members added.
function(blob out file media_type)
  file(SHA256 ${file} hash)
  file(SIZE ${file} size)
  file(RENAME ${file} ${blobs}/${hash})
  json(descriptor mediaType "\"${media_type}\"" digest "\"sha256:${hash}\"" size ${size} ${ARGN})
  set(${out} "${descriptor}" PARENT_SCOPE)
endfunction()

# What OCI's annotations say of the image, on the index and each manifest, and as the
# labels of each image's configuration, which docker inspect and podman inspect show.
# The source is where the release is downloaded from, the one address the project has.
quoted(description "${DESCRIPTION}")
quoted(address "${ADDRESS}")
json(annotations org.opencontainers.image.title "\"greet\""
  org.opencontainers.image.description "${description}"
  org.opencontainers.image.version "\"${VERSION}\""
  org.opencontainers.image.source "${address}"
  org.opencontainers.image.licenses "\"MIT\""
  org.opencontainers.image.created "\"${created}\"")

set(manifests "[]")
foreach(image ${IMAGES})
  string(REGEX MATCH "^([^=/]+)(/([^=]+))?=([^=]+)=([^=]+)=(.+)$" image "${image}")
  set(arch ${CMAKE_MATCH_1})
  set(variant ${CMAKE_MATCH_3})
  set(program ${CMAKE_MATCH_4})
  set(strip ${CMAKE_MATCH_5})
  set(notice ${CMAKE_MATCH_6})
  # The layer: the program and the licenses, in folders of their own modes.
  set(root ${WORK}/image/${arch}${variant})
  set(doc ${root}/usr/share/doc/greet)
  file(MAKE_DIRECTORY ${root}/usr/bin ${doc})
  file(COPY_FILE ${program} ${root}/usr/bin/greet)
  execute_process(COMMAND ${strip} ${root}/usr/bin/greet COMMAND_ERROR_IS_FATAL ANY)
  file(COPY_FILE ${LICENSE} ${doc}/LICENSE)
  file(COPY_FILE ${notice} ${doc}/LICENSE.musl)
  file(CHMOD_RECURSE ${root}/usr DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(CHMOD ${root}/usr/bin/greet PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  execute_process(COMMAND ${tar} -C ${root} -cf ${root}.tar usr COMMAND_ERROR_IS_FATAL ANY)
  # the configuration names the layer by its uncompressed digest, the manifest by the
  # compressed one
  file(SHA256 ${root}.tar diff_id)
  execute_process(COMMAND ${GZIP} -9n ${root}.tar COMMAND_ERROR_IS_FATAL ANY)
  blob(layer ${root}.tar.gz application/vnd.oci.image.layer.v1.tar+gzip)

  # greet runs as nobody's numeric user and group: the runtime sets numbers as they are,
  # while a name would have to be looked up in an /etc/passwd, which the image has not.
  json(settings User "\"65534:65534\"" Entrypoint "[\"/usr/bin/greet\"]" Labels "${annotations}")
  json(platform architecture "\"${arch}\"" os "\"linux\"")
  if(variant)
    string(JSON platform SET "${platform}" variant "\"${variant}\"")
  endif()
  string(JSON config SET "${platform}" created "\"${created}\"")
  string(JSON config SET "${config}" config "${settings}")
  string(JSON config SET "${config}" rootfs "{\"type\":\"layers\",\"diff_ids\":[\"sha256:${diff_id}\"]}")
  json(history created "\"${created}\"" created_by "\"greet's build: its static program and licenses\"")
  string(JSON config SET "${config}" history "[${history}]")
  file(WRITE ${WORK}/image/config.json "${config}\n")
  blob(config ${WORK}/image/config.json application/vnd.oci.image.config.v1+json)

  json(manifest schemaVersion 2 mediaType "\"application/vnd.oci.image.manifest.v1+json\""
    config "${config}" layers "[${layer}]" annotations "${annotations}")
  file(WRITE ${WORK}/image/manifest.json "${manifest}\n")
  blob(manifest ${WORK}/image/manifest.json application/vnd.oci.image.manifest.v1+json
    platform "${platform}")
  string(JSON n LENGTH "${manifests}")
  string(JSON manifests SET "${manifests}" ${n} "${manifest}")
endforeach()

# The index of every platform's image. The layout's own index.json names it greet:VERSION,
# as the one image of the layout: a tool that reads the layout or its archive takes it
# whole and picks the platform it runs, where it would take the first of several images
# listed there. podman load names the image it loads by that name.
json(index schemaVersion 2 mediaType "\"application/vnd.oci.image.index.v1+json\""
  manifests "${manifests}" annotations "${annotations}")
file(WRITE ${WORK}/image/index.json "${index}\n")
blob(index ${WORK}/image/index.json application/vnd.oci.image.index.v1+json
  annotations "{\"org.opencontainers.image.ref.name\":\"greet:${VERSION}\"}")
json(layout schemaVersion 2 mediaType "\"application/vnd.oci.image.index.v1+json\""
  manifests "[${index}]")
file(WRITE ${LAYOUT}/index.json "${layout}\n")
file(WRITE ${LAYOUT}/oci-layout "{\"imageLayoutVersion\":\"1.0.0\"}\n")
file(CHMOD_RECURSE ${LAYOUT} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND ${tar} -C ${LAYOUT} -cf ${ARCHIVE} blobs index.json oci-layout
  COMMAND_ERROR_IS_FATAL ANY)
