# SPDX-License-Identifier: MIT
# Cross-builds the Linux executables for armhf with Debian's cross compiler.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armhf)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(GREET_DEB_ARCH armhf) # the .deb's architecture
