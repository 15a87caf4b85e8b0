// The software x87 extended type, `softextended`: the x87 80-bit format
// (sign, 15-bit exponent, 64-bit significand with an explicit integer bit)
// in plain integer arithmetic. Every operation rounds to nearest even exactly
// once, as the x87 does with precision control at extended (the Linux
// default), with its gradual underflow, overflow to infinity and NaN rules,
// so that it gives the x87's bits. It needs no host, no intrinsics, no inline
// assembly and no integer wider than 64 bits (it builds for wasm32 and for
// 32-bit ARM too). pc/extended.hpp includes it where it is the extended type.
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

namespace softx87 {
// Unsigned 128-bit integers for the exact products, quotients and alignments
// below: the compiler's unsigned __int128 where it has one (64-bit targets),
// else `words128`, a pair of 64-bit words with the same operators, whose
// products and quotients are formed from 32-bit halves. TRENDAL_PORTABLE_128
// takes the pair everywhere (the tests compare the two).
struct words128 {
  uint64_t hi = 0, lo = 0;

  constexpr words128() = default;
  constexpr words128(uint64_t v) : lo(v) {}
  constexpr words128(uint64_t h, uint64_t l) : hi(h), lo(l) {}
  // Truncating to the low word, as the conversion of an __int128 does.
  template <std::integral T>
  requires(!std::same_as<T, bool>) constexpr explicit operator T() const { return static_cast<T>(lo); }
  // Near the value (within a few units of its last place): a first guess only.
  constexpr explicit operator double() const {
    return static_cast<double>(hi) * 18446744073709551616.0 + static_cast<double>(lo);
  }

  friend constexpr bool operator==(words128 a, words128 b) = default;
  friend constexpr auto operator<=>(words128 a, words128 b) = default;  // hi first, then lo
  friend constexpr words128 operator|(words128 a, words128 b) { return {a.hi | b.hi, a.lo | b.lo}; }
  friend constexpr words128 operator&(words128 a, words128 b) { return {a.hi & b.hi, a.lo & b.lo}; }
  friend constexpr words128 operator+(words128 a, words128 b) {
    const uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo), lo};
  }
  friend constexpr words128 operator-(words128 a, words128 b) { return {a.hi - b.hi - (a.lo < b.lo), a.lo - b.lo}; }
  friend constexpr words128 operator<<(words128 a, int s) {
    if (s == 0) return a;
    if (s < 64) return {(a.hi << s) | (a.lo >> (64 - s)), a.lo << s};
    return {s < 128 ? a.lo << (s - 64) : 0, 0};
  }
  friend constexpr words128 operator>>(words128 a, int s) {
    if (s == 0) return a;
    if (s < 64) return {a.hi >> s, (a.lo >> s) | (a.hi << (64 - s))};
    return {0, s < 128 ? a.hi >> (s - 64) : 0};
  }
  // The low 128 bits of the product.
  friend constexpr words128 operator*(words128 a, words128 b) {
    words128 p = product(a.lo, b.lo);
    p.hi += a.hi * b.lo + a.lo * b.hi;
    return p;
  }
  friend constexpr words128 operator/(words128 n, uint64_t d) {
    uint64_t r = 0;
    return quotient(n, d, r);
  }
  friend constexpr words128 operator%(words128 n, uint64_t d) {
    uint64_t r = 0;
    quotient(n, d, r);
    return r;
  }

  // a x b, all 128 bits, from the four products of their 32-bit halves.
  static constexpr words128 product(uint64_t a, uint64_t b) {
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFFu)};
  }
  // (u1 x 2^64 + u0) / v for u1 < v, the remainder in r: long division by
  // 32-bit digits with the divisor normalized, each digit's estimate from the
  // divisor's top half corrected at most twice (Knuth's algorithm D for two
  // digits).
  static constexpr uint64_t dividewide(uint64_t u1, uint64_t u0, uint64_t v, uint64_t& r) {
    constexpr uint64_t B = 1ull << 32;
    const int s = std::countl_zero(v);
    v <<= s;
    const uint64_t vn1 = v >> 32, vn0 = v & 0xFFFFFFFFu;
    const uint64_t un32 = s == 0 ? u1 : (u1 << s) | (u0 >> (64 - s));
    const uint64_t un10 = u0 << s, un1 = un10 >> 32, un0 = un10 & 0xFFFFFFFFu;
    uint64_t q1 = un32 / vn1, rhat = un32 - q1 * vn1;
    while (q1 >= B || q1 * vn0 > B * rhat + un1) {
      q1--;
      rhat += vn1;
      if (rhat >= B) break;
    }
    const uint64_t un21 = un32 * B + un1 - q1 * v;
    uint64_t q0 = un21 / vn1;
    rhat = un21 - q0 * vn1;
    while (q0 >= B || q0 * vn0 > B * rhat + un0) {
      q0--;
      rhat += vn1;
      if (rhat >= B) break;
    }
    r = (un21 * B + un0 - q0 * v) >> s;
    return q1 * B + q0;
  }
  static constexpr words128 quotient(words128 n, uint64_t d, uint64_t& r) {
    const uint64_t hi = n.hi / d;
    return {hi, dividewide(n.hi - hi * d, n.lo, d, r)};
  }
};

#if defined(__SIZEOF_INT128__) && !defined(TRENDAL_PORTABLE_128)
using u128 = unsigned __int128;
#else
using u128 = words128;
#endif
}  // namespace softx87

struct softextended;
namespace softx87 {
// std::bit_cast, which not every standard library in use offers yet.
template <class To, class From>
constexpr To bitcast(From v) {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, v);
}
constexpr softextended add(softextended a, softextended b);
constexpr softextended mul(softextended a, softextended b);
constexpr softextended sub(softextended a, softextended b);
constexpr softextended div(softextended a, softextended b);
constexpr softextended fromdouble(double d);
constexpr softextended fromfloat(float f);
constexpr softextended fromint(int64_t v);
constexpr uint64_t narrow(softextended x, int p, int bias, int ebits);
template <std::signed_integral I>
constexpr I toint(softextended x);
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

  constexpr explicit operator double() const { return softx87::bitcast<double>(softx87::narrow(*this, 53, 1023, 11)); }
  constexpr explicit operator float() const {
    return softx87::bitcast<float>(static_cast<uint32_t>(softx87::narrow(*this, 24, 127, 8)));
  }
  template <std::signed_integral I>
  constexpr explicit operator I() const {
    return softx87::toint<I>(*this);
  }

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
  friend constexpr bool operator<=(softextended a, softextended b) { return a < b || a == b; }
  friend constexpr bool operator>=(softextended a, softextended b) { return b < a || a == b; }
};

namespace softx87 {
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
constexpr bool isnan(softextended x) { return fieldof(x) == EXPMAX && (x.sig & INTBIT) != 0 && (x.sig & ~INTBIT) != 0; }
constexpr bool isinf(softextended x) { return fieldof(x) == EXPMAX && x.sig == INTBIT; }
constexpr bool unsupported(softextended x) { return !finite(x) && !isnan(x) && !isinf(x); }

// hi.lo x 2^(e - BIAS - 63), hi normalized (bit 63 set), rounded to nearest
// even once: gradual underflow below the smallest normal (denormals keep the
// scale of exponent 1), infinity beyond the largest finite value.
[[gnu::noinline]] constexpr softextended roundtiny(unsigned sign, int e, uint64_t hi, uint64_t lo) {
  const int shift = 1 - e;
  u128 v = (static_cast<u128>(hi) << 64) | lo;
  if (shift >= 128)
    v = v != 0;
  else
    v = (v >> shift) | ((v & ((static_cast<u128>(1) << shift) - 1)) != 0);
  hi = static_cast<uint64_t>(v >> 64);
  lo = static_cast<uint64_t>(v);
  if (lo > HALF || (lo == HALF && (hi & 1))) hi++;
  return make(sign, (hi & INTBIT) ? 1 : 0, hi);  // rounded up to the smallest normal, or a denormal
}
constexpr softextended roundpack(unsigned sign, int e, uint64_t hi, uint64_t lo) {
  if (e <= 0) [[unlikely]]
    return roundtiny(sign, e, hi, lo);
  if (lo > HALF || (lo == HALF && (hi & 1))) {
    if (++hi == 0) {
      hi = INTBIT;
      e++;
    }
  }
  if (e >= EXPMAX) [[unlikely]]
    return infinity(sign);
  return make(sign, e, hi);
}

// The x87's NaN rules for two operands, one of them at least a NaN: a quiet
// NaN wins over a signalling one, else the larger significand; the result is
// made quiet.
constexpr softextended nanresult(softextended a, softextended b) {
  softextended r = a;
  if (!isnan(a))
    r = b;
  else if (isnan(b)) {
    const bool qa = (a.sig & QUIETBIT) != 0, qb = (b.sig & QUIETBIT) != 0;
    if (qa != qb)
      r = qa ? a : b;
    else if (b.sig > a.sig || (b.sig == a.sig && signof(a) && !signof(b)))
      r = b;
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

constexpr bool normal(softextended x) { return fieldof(x) - 1u < 0x7FFEu && (x.sig & INTBIT) != 0; }

// The sum of two values with normalized significands (bit 63 set) and
// exponents that may lie below 1 (denormals): the larger significand in hi,
// the smaller one shifted into hi.lo, with what falls below lo kept as a
// sticky bit in bit 0 of lo, far below the rounding position.
constexpr softextended addcore(int ea, unsigned sa, uint64_t ma, int eb, unsigned sb, uint64_t mb) {
  if (ea < eb || (ea == eb && ma < mb)) {
    std::swap(ea, eb);
    std::swap(sa, sb);
    std::swap(ma, mb);
  }
  const int d = ea - eb;
  uint64_t bhi = 0, blo = 0;
  if (d == 0)
    bhi = mb;
  else if (d < 64)
    bhi = mb >> d, blo = mb << (64 - d);
  else if (d == 64)
    blo = mb;
  else if (d < 128)
    blo = (mb >> (d - 64)) | ((mb << (128 - d)) != 0);
  else
    blo = 1;
  if (sa == sb) {
    const uint64_t hi = ma + bhi;
    if (hi >= ma) return roundpack(sa, ea, hi, blo);
    // carried out of bit 63: one place to the right, the lost bit kept sticky
    return roundpack(sa, ea + 1, (hi >> 1) | INTBIT, (blo >> 1) | (hi << 63) | (blo & 1));
  }
  const uint64_t lo = 0 - blo;
  uint64_t hi = ma - bhi - (blo != 0);
  if (hi & INTBIT) return roundpack(sa, ea, hi, lo);
  if (hi & (INTBIT >> 1)) return roundpack(sa, ea - 1, (hi << 1) | (lo >> 63), lo << 1);
  const u128 S = (static_cast<u128>(hi) << 64) | lo;
  if (S == 0) return zero(0);  // an exact cancellation gives +0
  const int lz = hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(lo);
  const u128 N = S << lz;
  return roundpack(sa, ea - lz, static_cast<uint64_t>(N >> 64), static_cast<uint64_t>(N));
}

// Zeros, denormals, infinities, NaNs.
[[gnu::noinline]] constexpr softextended addother(softextended a, softextended b) {
  if (!finite(a) || !finite(b)) {
    if (unsupported(a) || unsupported(b)) return indefinite();  // before any NaN
    if (isnan(a) || isnan(b)) return nanresult(a, b);
    if (isinf(a) && isinf(b)) return signof(a) == signof(b) ? a : indefinite();
    return isinf(a) ? a : b;
  }
  if (a.sig == 0 || b.sig == 0) {
    if (a.sig == 0 && b.sig == 0) return zero(signof(a) & signof(b));  // -0 + -0 alone keeps the minus
    softextended x = a.sig == 0 ? b : a;
    if (fieldof(x) == 0 && (x.sig & INTBIT)) x.se |= 1;  // a pseudo-denormal comes out as its normal
    return x;
  }
  const unpacked x = normalize(a), y = normalize(b);
  return addcore(x.e, signof(a), x.sig, y.e, signof(b), y.sig);
}

[[gnu::always_inline]] constexpr softextended add(softextended a, softextended b) {
  if (normal(a) && normal(b)) [[likely]]
    return addcore(fieldof(a), signof(a), a.sig, fieldof(b), signof(b), b.sig);
  return addother(a, b);
}

// A NaN operand comes out with its own sign: fsub does not negate it.
constexpr softextended sub(softextended a, softextended b) {
  if (fieldof(a) == EXPMAX || fieldof(b) == EXPMAX) [[unlikely]] {
    if (unsupported(a) || unsupported(b)) return indefinite();
    if (isnan(a) || isnan(b)) return nanresult(a, b);
  }
  return add(a, -b);
}

constexpr softextended mulnormal(unsigned sign, uint64_t ma, int ea, uint64_t mb, int eb) {
  const u128 P = static_cast<u128>(ma) * mb;  // exact, in [2^126, 2^128)
  const int l = static_cast<int>(1 - (P >> 127));
  const u128 N = P << l;
  return roundpack(sign, ea + eb - BIAS + 1 - l, static_cast<uint64_t>(N >> 64), static_cast<uint64_t>(N));
}

[[gnu::noinline]] constexpr softextended mulother(softextended a, softextended b) {
  const unsigned sign = signof(a) ^ signof(b);
  if (!finite(a) || !finite(b)) {
    if (unsupported(a) || unsupported(b)) return indefinite();  // before any NaN
    if (isnan(a) || isnan(b)) return nanresult(a, b);
    if (a.sig == 0 || b.sig == 0) return indefinite();  // infinity times zero
    return infinity(sign);
  }
  if (a.sig == 0 || b.sig == 0) return zero(sign);
  const unpacked x = normalize(a), y = normalize(b);
  return mulnormal(sign, x.sig, x.e, y.sig, y.e);
}

[[gnu::always_inline]] constexpr softextended mul(softextended a, softextended b) {
  if (normal(a) && normal(b)) [[likely]]
    return mulnormal(signof(a) ^ signof(b), a.sig, fieldof(a), b.sig, fieldof(b));
  return mulother(a, b);
}

constexpr softextended div(softextended a, softextended b) {
  const unsigned sign = signof(a) ^ signof(b);
  if (!finite(a) || !finite(b)) [[unlikely]] {
    if (unsupported(a) || unsupported(b)) return indefinite();  // before any NaN
    if (isnan(a) || isnan(b)) return nanresult(a, b);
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

// fld of a single or a double (fbits fraction and ebits exponent bits):
// exact, subnormals normalized; a NaN keeps sign and payload and is made
// quiet.
constexpr softextended widen(uint64_t b, int fbits, int ebits) {
  const unsigned sign = static_cast<unsigned>(b >> (fbits + ebits));
  const int emask = (1 << ebits) - 1, bias = emask >> 1;
  const int e = static_cast<int>((b >> fbits) & static_cast<unsigned>(emask));
  const uint64_t f = b & ((1ull << fbits) - 1);
  if (e == emask) return make(sign, EXPMAX, f == 0 ? INTBIT : INTBIT | QUIETBIT | (f << (63 - fbits)));
  if (e == 0) {
    if (f == 0) return zero(sign);
    const int lz = std::countl_zero(f);  // f x 2^(1 - bias - fbits), normalized
    return make(sign, BIAS + 1 - bias - fbits + 63 - lz, f << lz);
  }
  return make(sign, e - bias + BIAS, INTBIT | (f << (63 - fbits)));
}
constexpr softextended fromdouble(double d) { return widen(bitcast<uint64_t>(d), 52, 11); }
constexpr softextended fromfloat(float v) { return widen(bitcast<uint32_t>(v), 23, 8); }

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
  if (shift == 64)
    up = u.sig > HALF;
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
// in both builds (and sqrt and fabs unqualified, found beside the type).
namespace std {
inline softextended sqrt(softextended x) { return softx87::sqrt(x); }
constexpr softextended fabs(softextended x) { return softextended::bits(x.se & 0x7FFF, x.sig); }
constexpr softextended nextafter(softextended x, softextended y) { return softx87::nextafter(x, y); }
}  // namespace std
inline softextended sqrt(softextended x) { return softx87::sqrt(x); }
constexpr softextended fabs(softextended x) { return std::fabs(x); }
