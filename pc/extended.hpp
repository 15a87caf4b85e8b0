// The extended-precision type: the x87 80-bit format (sign, 15-bit exponent,
// 64-bit significand with an explicit integer bit) that the tableau, its sums
// and every product formed before rounding to double or single are held in.
//
// Where long double is that format (x86 with GCC or Clang) `extended` is long
// double itself. Elsewhere, or when TRENDAL_SOFT_EXTENDED is defined, it is
// `softextended` (pc/softextended.hpp), the project's own implementation of
// the format, bit for bit the same; only then is that header compiled.
//
// Single and double arithmetic must round at every operation, as the design
// requires: a compiler that keeps them in wider registers (the x87 on 32-bit
// x86 without SSE2) would change the results' last digits, so such a build
// is refused here (the build adds -msse2 -mfpmath=sse on 32-bit x86).
#pragma once
#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0,
              "float and double arithmetic keeps excess precision here (FLT_EVAL_METHOD is not 0): "
              "on 32-bit x86 build with -msse2 -mfpmath=sse");

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define TRENDAL_X87_LONG_DOUBLE 1
using hardextended = long double;  // the x87 format itself, for comparisons
#endif

#if defined(TRENDAL_X87_LONG_DOUBLE) && !defined(TRENDAL_SOFT_EXTENDED)
using extended = long double;
inline constexpr const char extendedname[] = "x87";
#else
#include "pc/softextended.hpp"
using extended = softextended;
inline constexpr const char extendedname[] = "software";
#endif
