/* A terminal double for the whole-process comparison (compare.sh),
   preloaded with LD_PRELOAD: standard output reads as a terminal while it
   is a file, so that DLRFIND's aligned columns, its form for a terminal,
   are timed as they are written, without a terminal's own cost. C, so
   that loading it brings in no C++ runtime. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

int isatty(int descriptor) {
  static int (*real)(int);
  if (descriptor == STDOUT_FILENO) return 1;
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "isatty");
  return real(descriptor);
}
