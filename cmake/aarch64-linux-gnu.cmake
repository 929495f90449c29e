# SPDX-License-Identifier: MIT
# Cross-builds the Linux executables for aarch64 with Debian's cross compiler.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(GREET_DEB_ARCH arm64) # the .deb's architecture
