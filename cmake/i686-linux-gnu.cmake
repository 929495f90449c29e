# SPDX-License-Identifier: MIT
# Cross-builds the Linux executables for i686 with Debian's cross compiler.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(GREET_DEB_ARCH i386) # the .deb's architecture
