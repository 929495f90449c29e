# SPDX-License-Identifier: MIT
# Windows: no C runtime. The loader calls main, the entry, with nothing run before it;
# the image imports KERNEL32 alone, and libgcc gives the 64-bit division of the pause.
# ASLR and DEP on; no time stamp, so the same source gives the same image.
target_link_options(greet-flags INTERFACE -nostdlib -s -Wl,--entry=_main,--gc-sections
  -Wl,--dynamicbase,--nxcompat,--no-insert-timestamp)
target_link_libraries(greet-flags INTERFACE kernel32 gcc)
