// The extended-precision type: the x87 80-bit format (sign, 15-bit exponent,
// 64-bit significand with an explicit integer bit) that the tableau, its sums
// and every product formed before rounding to double or single are held in.
//
// Where long double is that format (x86 with GCC or Clang) `extended` is long
// double itself. Elsewhere, or when TRENDAL_SOFT_EXTENDED is defined, it is
// `softextended`, written here in plain integer arithmetic: every operation
// rounds to nearest even exactly once, as the x87 does with precision control
// at extended (the Linux default), with its gradual underflow, overflow to
// infinity and NaN rules, so both builds give the same bits. It needs no
// host, no intrinsics and no inline assembly (it also builds for wasm32).
//
// Widening into extended is implicit, as it is for long double (from float,
// double and integers it is exact); every narrowing is explicit
// (static_cast<double>, static_cast<float>, static_cast<int64_t>, the last
// truncating toward zero), so the soft build refuses a narrowing that the
// native build would let pass unseen.
#pragma once
#include <bit>
#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

struct softextended;
namespace softx87 {
constexpr softextended add(softextended a, softextended b);
constexpr softextended mul(softextended a, softextended b);
constexpr softextended sub(softextended a, softextended b);
constexpr softextended div(softextended a, softextended b);
constexpr softextended fromdouble(double d);
constexpr softextended fromfloat(float f);
constexpr softextended fromint(int64_t v);
constexpr uint64_t narrow(softextended x, int p, int bias, int ebits);
template <std::signed_integral I> constexpr I toint(softextended x);
constexpr bool less(softextended a, softextended b);
constexpr bool equal(softextended a, softextended b);
}  // namespace softx87

struct softextended {
  uint64_t sig = 0;  // significand, bit 63 the integer bit
  uint16_t se = 0;   // bit 15 the sign, bits 14..0 the biased exponent

  constexpr softextended() = default;
  constexpr softextended(double d) : softextended(softx87::fromdouble(d)) {}
  constexpr softextended(float f) : softextended(softx87::fromfloat(f)) {}
  template <std::integral I>
  constexpr softextended(I v) : softextended(softx87::fromint(static_cast<int64_t>(v))) {
    static_assert(sizeof(I) < 8 || std::is_signed_v<I>, "64-bit unsigned values are not converted");
  }
  static constexpr softextended bits(uint16_t se, uint64_t sig) {
    softextended x;
    x.se = se;
    x.sig = sig;
    return x;
  }

  constexpr explicit operator double() const { return std::bit_cast<double>(softx87::narrow(*this, 53, 1023, 11)); }
  constexpr explicit operator float() const {
    return std::bit_cast<float>(static_cast<uint32_t>(softx87::narrow(*this, 24, 127, 8)));
  }
  template <std::signed_integral I>
  constexpr explicit operator I() const { return softx87::toint<I>(*this); }

  friend constexpr softextended operator+(softextended a, softextended b) { return softx87::add(a, b); }
  friend constexpr softextended operator-(softextended a, softextended b) { return softx87::sub(a, b); }
  friend constexpr softextended operator*(softextended a, softextended b) { return softx87::mul(a, b); }
  friend constexpr softextended operator/(softextended a, softextended b) { return softx87::div(a, b); }
  // fchs: the sign flips, also of a zero or a NaN.
  friend constexpr softextended operator-(softextended a) { return bits(a.se ^ 0x8000, a.sig); }
  friend constexpr softextended operator+(softextended a) { return a; }
  constexpr softextended& operator+=(softextended b) { return *this = *this + b; }
  constexpr softextended& operator-=(softextended b) { return *this = *this - b; }
  constexpr softextended& operator*=(softextended b) { return *this = *this * b; }
  constexpr softextended& operator/=(softextended b) { return *this = *this / b; }

  friend constexpr bool operator==(softextended a, softextended b) { return softx87::equal(a, b); }
  friend constexpr bool operator!=(softextended a, softextended b) { return !softx87::equal(a, b); }
  friend constexpr bool operator<(softextended a, softextended b) { return softx87::less(a, b); }
  friend constexpr bool operator>(softextended a, softextended b) { return softx87::less(b, a); }
  friend constexpr bool operator<=(softextended a, softextended b) { return softx87::less(a, b) || softx87::equal(a, b); }
  friend constexpr bool operator>=(softextended a, softextended b) { return softx87::less(b, a) || softx87::equal(a, b); }
};

namespace softx87 {
using u128 = unsigned __int128;

// clang-format off
constexpr int      BIAS      = 16383;
constexpr int      EXPMAX    = 0x7FFF;               // infinities and NaNs
constexpr uint64_t INTBIT    = 1ull << 63;
constexpr uint64_t QUIETBIT  = 1ull << 62;
constexpr uint64_t HALF      = 1ull << 63;           // half a unit of the last place, in the round word
constexpr uint16_t INDEFSE   = 0xFFFF;               // the x87's default NaN ("real indefinite"):
constexpr uint64_t INDEFSIG  = 0xC000000000000000ull; // negative, quiet, no payload
// clang-format on

constexpr softextended make(unsigned sign, int field, uint64_t sig) {
  return softextended::bits(static_cast<uint16_t>((sign << 15) | static_cast<unsigned>(field)), sig);
}
constexpr softextended indefinite() { return softextended::bits(INDEFSE, INDEFSIG); }
constexpr softextended infinity(unsigned sign) { return make(sign, EXPMAX, INTBIT); }
constexpr softextended zero(unsigned sign) { return make(sign, 0, 0); }

constexpr unsigned signof(softextended x) { return x.se >> 15; }
constexpr int fieldof(softextended x) { return x.se & 0x7FFF; }
// Finite in a format the x87 accepts: zero, denormal (also pseudo-denormal)
// or normal. Unnormals, pseudo-infinities and pseudo-NaNs are not.
constexpr bool finite(softextended x) {
  const int f = fieldof(x);
  return f == 0 || (f != EXPMAX && (x.sig & INTBIT) != 0);
}
constexpr bool isnan(softextended x) {
  return fieldof(x) == EXPMAX && (x.sig & INTBIT) != 0 && (x.sig & ~INTBIT) != 0;
}
constexpr bool isinf(softextended x) { return fieldof(x) == EXPMAX && x.sig == INTBIT; }
constexpr bool unsupported(softextended x) { return !finite(x) && !isnan(x) && !isinf(x); }

// hi.lo x 2^(e - BIAS - 63), hi normalized (bit 63 set), rounded to nearest
// even once: gradual underflow below the smallest normal (denormals keep the
// scale of exponent 1), infinity beyond the largest finite value.
constexpr softextended roundpack(unsigned sign, int e, uint64_t hi, uint64_t lo) {
  if (e <= 0) {
    const int shift = 1 - e;
    u128 v = (static_cast<u128>(hi) << 64) | lo;
    if (shift >= 128) v = v != 0;
    else v = (v >> shift) | ((v & ((static_cast<u128>(1) << shift) - 1)) != 0);
    hi = static_cast<uint64_t>(v >> 64);
    lo = static_cast<uint64_t>(v);
    e = 0;
  }
  if (lo > HALF || (lo == HALF && (hi & 1))) {
    if (++hi == 0) {
      hi = INTBIT;
      e++;
    }
  }
  if (e == 0 && (hi & INTBIT)) e = 1;  // a denormal rounded up to the smallest normal
  if (e >= EXPMAX) return infinity(sign);
  return make(sign, e, hi);
}

// The x87's NaN rules for two operands, one of them at least a NaN: a quiet
// NaN wins over a signalling one, else the larger significand; the result is
// made quiet.
constexpr softextended nanresult(softextended a, softextended b) {
  softextended r = a;
  if (!isnan(a)) r = b;
  else if (isnan(b)) {
    const bool qa = (a.sig & QUIETBIT) != 0, qb = (b.sig & QUIETBIT) != 0;
    if (qa != qb) r = qa ? a : b;
    else if (b.sig > a.sig || (b.sig == a.sig && signof(a) && !signof(b))) r = b;
  }
  r.sig |= QUIETBIT;
  return r;
}

// Unpacked finite nonzero value: sig normalized (bit 63 set), value =
// sig x 2^(e - BIAS - 63) with e possibly below 1.
struct unpacked {
  uint64_t sig;
  int e;
};
constexpr unpacked normalize(softextended x) {
  int e = fieldof(x) == 0 ? 1 : fieldof(x);
  uint64_t s = x.sig;
  if (!(s & INTBIT)) {
    const int lz = std::countl_zero(s);
    s <<= lz;
    e -= lz;
  }
  return {s, e};
}

constexpr softextended add(softextended a, softextended b) {
  if (!finite(a) || !finite(b)) [[unlikely]] {
    if (isnan(a) || isnan(b)) return nanresult(a, b);
    if (unsupported(a) || unsupported(b)) return indefinite();
    if (isinf(a) && isinf(b)) return signof(a) == signof(b) ? a : indefinite();
    return isinf(a) ? a : b;
  }
  if (b.sig == 0) {
    if (a.sig == 0) return zero(signof(a) & signof(b));  // -0 + -0 alone keeps the minus
    if (fieldof(a) != 0) return a;
  } else if (a.sig == 0 && fieldof(b) != 0) {
    return b;
  }
  int ea = fieldof(a) == 0 ? 1 : fieldof(a), eb = fieldof(b) == 0 ? 1 : fieldof(b);
  unsigned sa = signof(a), sb = signof(b);
  uint64_t ma = a.sig, mb = b.sig;
  if (ea < eb || (ea == eb && ma < mb)) {
    std::swap(ea, eb);
    std::swap(sa, sb);
    std::swap(ma, mb);
  }
  // Significands at bits 126..63: bit 127 takes a carry, the 63 bits below
  // guard the rounding; what is shifted out of the smaller operand is kept as
  // a sticky bit in bit 0, far below the rounding position.
  const u128 A = static_cast<u128>(ma) << 63;
  u128 B = static_cast<u128>(mb) << 63;
  const int d = ea - eb;
  if (d >= 128) B = B != 0;
  else if (d > 0) B = (B >> d) | ((B & ((static_cast<u128>(1) << d) - 1)) != 0);
  const u128 S = sa == sb ? A + B : A - B;
  if (S == 0) return zero(0);  // an exact cancellation gives +0
  const uint64_t shi = static_cast<uint64_t>(S >> 64);
  const int lz = shi != 0 ? std::countl_zero(shi) : 64 + std::countl_zero(static_cast<uint64_t>(S));
  const u128 N = S << lz;
  return roundpack(sa, ea + 1 - lz, static_cast<uint64_t>(N >> 64), static_cast<uint64_t>(N));
}

// A NaN operand comes out with its own sign: fsub does not negate it.
constexpr softextended sub(softextended a, softextended b) {
  if (isnan(a) || isnan(b)) [[unlikely]]
    return nanresult(a, b);
  return add(a, -b);
}

constexpr softextended mul(softextended a, softextended b) {
  const unsigned sign = signof(a) ^ signof(b);
  if (!finite(a) || !finite(b)) [[unlikely]] {
    if (isnan(a) || isnan(b)) return nanresult(a, b);
    if (unsupported(a) || unsupported(b)) return indefinite();
    if (a.sig == 0 || b.sig == 0) return indefinite();  // infinity times zero
    return infinity(sign);
  }
  if (a.sig == 0 || b.sig == 0) return zero(sign);
  const unpacked x = normalize(a), y = normalize(b);
  const u128 P = static_cast<u128>(x.sig) * y.sig;  // exact, in [2^126, 2^128)
  const int l = static_cast<int>(1 - (P >> 127));
  const u128 N = P << l;
  return roundpack(sign, x.e + y.e - BIAS + 1 - l, static_cast<uint64_t>(N >> 64), static_cast<uint64_t>(N));
}

constexpr softextended div(softextended a, softextended b) {
  const unsigned sign = signof(a) ^ signof(b);
  if (!finite(a) || !finite(b)) [[unlikely]] {
    if (isnan(a) || isnan(b)) return nanresult(a, b);
    if (unsupported(a) || unsupported(b)) return indefinite();
    if (isinf(a)) return isinf(b) ? indefinite() : infinity(sign);
    return zero(sign);  // finite over infinity
  }
  if (b.sig == 0) return a.sig == 0 ? indefinite() : infinity(sign);
  if (a.sig == 0) return zero(sign);
  const unpacked x = normalize(a), y = normalize(b);
  const u128 n = static_cast<u128>(x.sig) << 64;
  const u128 q = n / y.sig;
  const uint64_t r = static_cast<uint64_t>(n % y.sig);
  if (x.sig >= y.sig) {  // q has 65 bits: 64 and a guard bit
    const uint64_t lo = (static_cast<uint64_t>(q & 1) << 63) | (r != 0);
    return roundpack(sign, x.e - y.e + BIAS, static_cast<uint64_t>(q >> 1), lo);
  }
  const u128 r2 = static_cast<u128>(r) << 1;  // one more quotient bit for the guard
  const bool guard = r2 >= y.sig;
  const u128 rest = guard ? r2 - y.sig : r2;
  const uint64_t lo = (static_cast<uint64_t>(guard) << 63) | (rest != 0);
  return roundpack(sign, x.e - y.e + BIAS - 1, static_cast<uint64_t>(q), lo);
}

// floor(sqrt(n)) for n < 2^128: a double first guess, one Newton step, and
// an exact correction.
inline uint64_t isqrt(u128 n) {
  const double g = std::sqrt(static_cast<double>(n));
  uint64_t r = g >= 18446744073709551615.0 ? ~0ull : static_cast<uint64_t>(g);
  if (r == 0) r = 1;
  const u128 next = (static_cast<u128>(r) + n / r) >> 1;
  r = next > ~0ull ? ~0ull : static_cast<uint64_t>(next);
  while (static_cast<u128>(r) * r > n) r--;
  while (r != ~0ull && static_cast<u128>(r + 1) * (r + 1) <= n) r++;
  return r;
}

// fsqrt: correctly rounded; sqrt(-0) is -0, a negative operand gives the
// default NaN.
inline softextended sqrt(softextended a) {
  if (isnan(a)) return nanresult(a, a);
  if (unsupported(a)) return indefinite();
  if (a.sig == 0) return a;
  if (signof(a)) return indefinite();
  if (isinf(a)) return a;
  const unpacked x = normalize(a);
  // value = sig x 2^k; an even power of two leaves the root of an integer
  // of 127 or 128 bits, whose root has 64 bits.
  const int k = x.e - BIAS - 63;
  const int odd = k & 1;
  const u128 n = static_cast<u128>(x.sig) << (64 - odd);
  const uint64_t r = isqrt(n);
  const u128 rem = n - static_cast<u128>(r) * r;
  // The root is never a tie: it lies above r + 1/2 exactly when rem > r.
  const uint64_t lo = rem > r ? HALF + 1 : rem != 0;
  const int m = (k - 64 + odd) / 2;
  return roundpack(0, m + 63 + BIAS, r, lo);
}

constexpr softextended fromdouble(double d) {
  const uint64_t b = std::bit_cast<uint64_t>(d);
  const unsigned sign = static_cast<unsigned>(b >> 63);
  const int e = static_cast<int>((b >> 52) & 0x7FF);
  const uint64_t f = b & ((1ull << 52) - 1);
  if (e == 0x7FF) return make(sign, EXPMAX, f == 0 ? INTBIT : INTBIT | QUIETBIT | (f << 11));
  if (e == 0) {
    if (f == 0) return zero(sign);
    const int lz = std::countl_zero(f);
    return make(sign, BIAS - 1011 - lz, f << lz);
  }
  return make(sign, e - 1023 + BIAS, INTBIT | (f << 11));
}

constexpr softextended fromfloat(float v) {
  const uint32_t b = std::bit_cast<uint32_t>(v);
  const unsigned sign = b >> 31;
  const int e = static_cast<int>((b >> 23) & 0xFF);
  const uint64_t f = b & ((1u << 23) - 1);
  if (e == 0xFF) return make(sign, EXPMAX, f == 0 ? INTBIT : INTBIT | QUIETBIT | (f << 40));
  if (e == 0) {
    if (f == 0) return zero(sign);
    const int lz = std::countl_zero(f);
    return make(sign, BIAS - 86 - lz, f << lz);
  }
  return make(sign, e - 127 + BIAS, INTBIT | (f << 40));
}

constexpr softextended fromint(int64_t v) {
  if (v == 0) return zero(0);
  const unsigned sign = v < 0;
  const uint64_t m = sign ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  const int lz = std::countl_zero(m);
  return make(sign, BIAS + 63 - lz, m << lz);
}

// fst to single or double (p significand bits, the format's bias and
// exponent width): one rounding to nearest even, to a subnormal where the
// value is that small, to infinity beyond the largest finite value; a NaN
// keeps its sign and the top of its payload and is made quiet.
constexpr uint64_t narrow(softextended x, int p, int bias, int ebits) {
  const uint64_t top = static_cast<uint64_t>(signof(x)) << (p - 1 + ebits);
  const uint64_t expall = ((1ull << ebits) - 1) << (p - 1);
  const uint64_t quiet = 1ull << (p - 2);
  if (unsupported(x)) return (1ull << (p - 1 + ebits)) | expall | quiet;
  if (isinf(x)) return top | expall;
  if (isnan(x)) return top | expall | quiet | ((x.sig << 1) >> (65 - p));
  if (x.sig == 0) return top;
  const unpacked u = normalize(x);
  const int E = u.e - BIAS, emin = 1 - bias;
  int shift = 64 - p;
  if (E < emin) shift += emin - E;
  uint64_t mant = 0;
  bool up = false;
  if (shift == 64) up = u.sig > HALF;
  else if (shift < 64) {
    mant = u.sig >> shift;
    const uint64_t rem = u.sig << (64 - shift);
    up = rem > HALF || (rem == HALF && (mant & 1));
  }
  mant += up;
  if (E < emin) return top | mant;  // rounding up to the smallest normal carries into the exponent
  int e = E;
  if (mant >> p) {
    mant >>= 1;
    e++;
  }
  if (e > bias) return top | expall;
  return top | ((static_cast<uint64_t>(e + bias - 1) << (p - 1)) + mant);
}

// fistp with truncation toward zero; a NaN, an infinity or a value outside
// the integer's range gives the integer indefinite, its smallest value.
template <std::signed_integral I>
constexpr I toint(softextended x) {
  constexpr int bits = 8 * sizeof(I);
  constexpr I indef = static_cast<I>(static_cast<std::make_unsigned_t<I>>(1) << (bits - 1));
  if (!finite(x)) return indef;
  const int E = fieldof(x) - BIAS;
  if (x.sig == 0 || fieldof(x) == 0 || E < 0) return 0;
  if (E > 63) return indef;
  const uint64_t m = x.sig >> (63 - E);
  const uint64_t limit = 1ull << (bits - 1);
  if (signof(x)) return m <= limit ? static_cast<I>(0 - m) : indef;
  return m < limit ? static_cast<I>(m) : indef;
}

// Ordering on the magnitude: the exponent field, then the significand (a
// pseudo-denormal is read as the normal of the same value).
constexpr u128 magnitude(softextended x) {
  const uint64_t f = fieldof(x) == 0 && (x.sig & INTBIT) ? 1 : static_cast<uint64_t>(fieldof(x));
  return (static_cast<u128>(f) << 64) | x.sig;
}
constexpr bool unordered(softextended a, softextended b) {
  return isnan(a) || isnan(b) || unsupported(a) || unsupported(b);
}
constexpr bool equal(softextended a, softextended b) {
  if (unordered(a, b)) return false;
  if (a.sig == 0 && b.sig == 0) return true;  // +0 == -0
  return signof(a) == signof(b) && magnitude(a) == magnitude(b);
}
constexpr bool less(softextended a, softextended b) {
  if (unordered(a, b)) return false;
  if (a.sig == 0 && b.sig == 0) return false;
  if (signof(a) != signof(b)) return signof(a) != 0;
  return signof(a) ? magnitude(b) < magnitude(a) : magnitude(a) < magnitude(b);
}

// The neighbour of x in the direction of y.
constexpr softextended nextafter(softextended x, softextended y) {
  if (unordered(x, y)) return isnan(x) ? x : y;
  if (equal(x, y)) return y;
  if (x.sig == 0) return make(signof(y), 0, 1);
  int f = fieldof(x) == 0 && (x.sig & INTBIT) ? 1 : fieldof(x);
  uint64_t s = x.sig;
  if (less(x, y) == (signof(x) == 0)) {  // away from zero
    if (++s == 0) {
      s = INTBIT;
      f++;
    } else if (f == 0 && (s & INTBIT)) {
      f = 1;
    }
    if (f == EXPMAX) s = INTBIT;
  } else if (f == 1 && s == INTBIT) {
    f = 0;
    s = INTBIT - 1;
  } else if (s == INTBIT && f > 1) {
    f--;
    s = ~0ull;
  } else {
    s--;
  }
  return make(signof(x), f, s);
}
}  // namespace softx87

// std::sqrt, std::fabs and std::nextafter of an extended value read the same
// in both builds.
namespace std {
inline softextended sqrt(softextended x) { return softx87::sqrt(x); }
constexpr softextended fabs(softextended x) { return softextended::bits(x.se & 0x7FFF, x.sig); }
constexpr softextended nextafter(softextended x, softextended y) { return softx87::nextafter(x, y); }
}  // namespace std

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define TRENDAL_X87_LONG_DOUBLE 1
using hardextended = long double;  // the x87 format itself, for comparisons
#endif

#if defined(TRENDAL_X87_LONG_DOUBLE) && !defined(TRENDAL_SOFT_EXTENDED)
using extended = long double;
inline constexpr const char extendedname[] = "x87";
#else
using extended = softextended;
inline constexpr const char extendedname[] = "software";
#endif
