#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet authors
# SPDX-License-Identifier: MIT
# The container images of every Linux build (image.cmake) as an OCI layout, LAYOUT, and
# as its archive, FILE; what they hold is in SETTINGS (the build's image-settings.cmake).
# usage: image.sh FILE LAYOUT (SOURCE as stage.sh says, and SETTINGS: the build runs it)
. "$(dirname "$0")/stage.sh"
mkdir -p "$(dirname "$1")"
"$GREET_CMAKE" -DSETTINGS="$SETTINGS" -DARCHIVE="$1" -DLAYOUT="$2" -DWORK="$work" -P "$SOURCE/release/image.cmake"
