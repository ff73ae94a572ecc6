/* A clock double for the whole-process comparison (compare.sh), preloaded
   into a program with LD_PRELOAD: nanosleep returns at once and the wall
   clock moves on by the time asked for instead, so that the banner pause,
   which sleeps until the clock's seconds have changed, costs only its few
   readings of the clock. The program itself is the one that is installed.
   C, so that loading it brings in no C++ runtime. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>

static const long long NanosPerSecond = 1000000000LL;

/* The time slept so far, which the wall clock reads ahead by. */
static long long slept;

int nanosleep(const struct timespec* wanted, struct timespec* left) {
  slept += wanted->tv_sec * NanosPerSecond + wanted->tv_nsec;
  if (left) left->tv_sec = left->tv_nsec = 0;
  return 0;
}

int clock_gettime(clockid_t clock, struct timespec* t) {
  static int (*real)(clockid_t, struct timespec*);
  if (!real) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
  int result = real(clock, t);
  if (result == 0 && clock == CLOCK_REALTIME) {
    long long nanos = t->tv_nsec + slept;
    t->tv_sec += (time_t)(nanos / NanosPerSecond);
    t->tv_nsec = (long)(nanos % NanosPerSecond);
  }
  return result;
}
