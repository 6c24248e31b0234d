/* msvc-shim: Wine's <time.h> (used only to compile the library in MSVC mode
   here) lacks the C11 struct timespec that the Universal CRT declares. Not
   for building programs. */
#ifndef QORVAN_MSVC_SHIM_TIME_H
#define QORVAN_MSVC_SHIM_TIME_H
#include_next <time.h>
#ifndef _CRT_NO_TIME_T
struct timespec {
  time_t tv_sec;
  long tv_nsec;
};
#endif
#define TIME_UTC 1
int __cdecl timespec_get(struct timespec* ts, int base);
#endif
