# Windows: everything from the compiler linked in, so only system DLLs are imported;
# ASLR and DEP on; no time stamp, so the same source gives the same image.
target_link_options(greet-flags INTERFACE -static -s
  -Wl,--dynamicbase,--nxcompat,--no-insert-timestamp)
