/* msvc-shim: Wine's <math.h> (used only to compile the library in MSVC mode
   here) lacks the long double functions that the Universal CRT declares.
   long double is double under MSVC, so each is the double function, as in
   the UCRT's own header. Not for building programs. */
#ifndef QORVAN_MSVC_SHIM_MATH_H
#define QORVAN_MSVC_SHIM_MATH_H
#include_next <math.h>

double __cdecl erfc(double);
double __cdecl nexttoward(double, long double);

#define QORVAN_SHIM_L1(f) \
  static __inline long double f##l(long double x) { return f((double)x); }
#define QORVAN_SHIM_L2(f) \
  static __inline long double f##l(long double x, long double y) { return f((double)x, (double)y); }
QORVAN_SHIM_L1(acos) QORVAN_SHIM_L1(asin) QORVAN_SHIM_L1(atan) QORVAN_SHIM_L1(cos)
QORVAN_SHIM_L1(sin) QORVAN_SHIM_L1(tan) QORVAN_SHIM_L1(acosh) QORVAN_SHIM_L1(asinh)
QORVAN_SHIM_L1(atanh) QORVAN_SHIM_L1(cosh) QORVAN_SHIM_L1(sinh) QORVAN_SHIM_L1(tanh)
QORVAN_SHIM_L1(exp) QORVAN_SHIM_L1(exp2) QORVAN_SHIM_L1(expm1) QORVAN_SHIM_L1(log)
QORVAN_SHIM_L1(log10) QORVAN_SHIM_L1(log1p) QORVAN_SHIM_L1(log2) QORVAN_SHIM_L1(logb)
QORVAN_SHIM_L1(cbrt) QORVAN_SHIM_L1(fabs) QORVAN_SHIM_L1(sqrt) QORVAN_SHIM_L1(erf)
QORVAN_SHIM_L1(erfc) QORVAN_SHIM_L1(lgamma) QORVAN_SHIM_L1(tgamma) QORVAN_SHIM_L1(ceil)
QORVAN_SHIM_L1(floor) QORVAN_SHIM_L1(nearbyint)
QORVAN_SHIM_L2(atan2) QORVAN_SHIM_L2(pow) QORVAN_SHIM_L2(hypot) QORVAN_SHIM_L2(fmod)
QORVAN_SHIM_L2(remainder) QORVAN_SHIM_L2(fdim) QORVAN_SHIM_L2(fmax) QORVAN_SHIM_L2(fmin)
QORVAN_SHIM_L2(nextafter)
#undef QORVAN_SHIM_L1
#undef QORVAN_SHIM_L2
static __inline long double frexpl(long double x, int* e) { return frexp((double)x, e); }
static __inline long double ldexpl(long double x, int e) { return ldexp((double)x, e); }
static __inline long double scalbnl(long double x, int e) { return scalbn((double)x, e); }
static __inline long double scalblnl(long double x, long e) { return scalbln((double)x, e); }
static __inline int ilogbl(long double x) { return ilogb((double)x); }
static __inline long double modfl(long double x, long double* i) {
  double d;
  double r = modf((double)x, &d);
  *i = d;
  return r;
}
static __inline long double remquol(long double x, long double y, int* q) {
  return remquo((double)x, (double)y, q);
}
static __inline long double nexttowardl(long double x, long double y) {
  return nextafter((double)x, (double)y);
}
static __inline float nexttowardf(float x, long double y) { return nextafterf(x, (float)y); }
static __inline float erfcf(float x) { return (float)erfc((double)x); }
#endif
