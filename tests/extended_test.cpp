// The software x87 extended type against the processor's own x87 arithmetic:
// millions of random operand pairs per operation, spread over magnitudes and
// signs and crowded at the edges (ties, cancellations, the overflow and
// underflow limits, denormals, NaNs), and a table of fixed edge cases. Every
// result must agree bit for bit: the ten significant bytes of an extended,
// the bits of a single or double, the value of an integer.
//
// The type rests on 128-bit integers: the compiler's own where it has them,
// else the pair of 64-bit words. The pair is checked against the compiler's
// here on random values, and this whole file is built a second time with the
// pair in use (TRENDAL_PORTABLE_128, the trendal_portable_tests binary), so
// that both paths meet the x87 on the same machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "pc/extended.hpp"
#include "pc/softextended.hpp"

namespace {

#if defined(__SIZEOF_INT128__) && !defined(TRENDAL_PORTABLE_128)
// The pair of words against unsigned __int128: every operator the type uses,
// on operands of random widths (so that high words of zero, carries, borrows
// and quotients of one word all come up), and on the edges of each word.
TEST(Words128, MatchesInt128) {
  using words = softx87::words128;
  using wide = unsigned __int128;
  std::mt19937_64 r{128};
  auto operand = [&]() -> wide {
    const wide v = (static_cast<wide>(r()) << 64) | r();
    switch (r() % 6) {
      case 0: return v >> (r() % 128);
      case 1: return v << (r() % 128);
      case 2: return static_cast<wide>(r() % 4) << (64 * (r() % 2)) | (r() % 3 ? 0 : ~0ull);  // word edges
      case 3: return ~static_cast<wide>(0) - (r() % 3);
      default: return v;
    }
  };
  auto pair = [](wide v) { return words(static_cast<uint64_t>(v >> 64), static_cast<uint64_t>(v)); };
  auto same = [](words w, wide v) {
    return w.hi == static_cast<uint64_t>(v >> 64) && w.lo == static_cast<uint64_t>(v);
  };
  long wrong = 0;
  for (int k = 0; k < 2000000 && wrong < 5; k++) {
    const wide a = operand(), b = operand();
    uint64_t d = static_cast<uint64_t>(operand() >> (64 * (r() % 2)));
    if (d == 0) d = 1 + r() % 7;
    const int s = static_cast<int>(r() % 128);
    const words x = pair(a), y = pair(b);
    const struct {
      const char* op;
      bool ok;
    } checks[] = {
        {"+", same(x + y, a + b)},
        {"-", same(x - y, a - b)},
        {"*", same(x * y, a * b)},
        {"* of two words", same(words(x.lo) * static_cast<uint64_t>(b),
                                static_cast<wide>(static_cast<uint64_t>(a)) * static_cast<uint64_t>(b))},
        {"/", same(x / d, a / d)},
        {"%", same(x % d, a % d)},
        {"<<", same(x << s, a << s)},
        {">>", same(x >> s, a >> s)},
        {"|", same(x | y, a | b)},
        {"&", same(x & y, a & b)},
        {"==", (x == y) == (a == b)},
        {"<", (x < y) == (a < b) && (y < x) == (b < a)},
        {"<=", (x <= y) == (a <= b)},
        {"to uint64", static_cast<uint64_t>(x) == static_cast<uint64_t>(a)},
        {"to int", static_cast<int>(x) == static_cast<int>(a)},
        {"to double", std::fabs(static_cast<double>(x) - static_cast<double>(a)) <= static_cast<double>(a) * 0x1p-51},
    };
    for (const auto& c : checks)
      if (!c.ok) {
        ++wrong;
        ADD_FAILURE() << c.op << ": " << std::hex << x.hi << ":" << x.lo << " " << y.hi << ":" << y.lo << " d " << d
                      << " s " << std::dec << s;
      }
  }
  EXPECT_EQ(wrong, 0);
}
#endif

#ifdef TRENDAL_X87_LONG_DOUBLE

// Random pairs per operation; fewer under the sanitizers, whose unoptimized
// build is many times slower.
#ifdef TRENDAL_SANITIZED
constexpr int PAIRS = 250000;
#else
constexpr int PAIRS = 2000000;
#endif

using softx87::BIAS;
using softx87::INTBIT;

// Through a volatile, so that the x87 computes every case at run time: the
// compiler would fold constant operands its own way (and out-of-range integer
// conversions freely).
hardextended tohard(softextended x) {
  hardextended h = 0;
  std::memcpy(&h, &x.sig, 8);
  std::memcpy(reinterpret_cast<char*>(&h) + 8, &x.se, 2);
  volatile hardextended v = h;
  return v;
}
softextended fromhard(hardextended h) {
  softextended x;
  std::memcpy(&x.sig, &h, 8);
  std::memcpy(&x.se, reinterpret_cast<const char*>(&h) + 8, 2);
  return x;
}
bool same(softextended a, softextended b) { return a.se == b.se && a.sig == b.sig; }
std::string show(softextended x) {
  char s[40];
  std::snprintf(s, sizeof s, "%04x:%016llx", x.se, static_cast<unsigned long long>(x.sig));
  return s;
}

// Operands: random significands, some of them runs of equal bits so that
// sums and products land on ties; exponents over the whole range, near the
// middle, near the top and in the denormals; now and then an infinity, a
// zero, a NaN, or any bit pattern at all (unnormals and pseudo-NaNs, which the
// x87 refuses with its default NaN).
struct operands {
  std::mt19937_64 r{20261222};

  uint64_t below(uint64_t n) { return r() % n; }
  uint64_t significand() {
    switch (below(4)) {
      case 0: {                        // runs of zeros and ones: a run ends at each bit of a word
        uint64_t s = r() & r() & r();  // whose bits are set one time in eight
        for (int i = 1; i < 64; i <<= 1) s ^= s << i;
        return s;
      }
      case 1: return r() & ~((1ull << below(64)) - 1);  // trailing zeros
      default: return r();
    }
  }
  int field() {
    switch (below(8)) {
      case 0: return static_cast<int>(below(0x7FFF));
      case 1: return static_cast<int>(0x7FFE - below(80));
      case 2: return static_cast<int>(below(80));
      default: return static_cast<int>(BIAS - 70 + below(140));
    }
  }
  softextended make(unsigned sign, int f, uint64_t s) {
    if (f <= 0) f = 0;
    if (f >= 0x7FFF) f = 0x7FFE;
    s = f == 0 ? s & ~INTBIT : s | INTBIT;
    return softextended::bits(static_cast<uint16_t>((sign << 15) | static_cast<unsigned>(f)), s);
  }
  softextended special(unsigned sign) {
    switch (below(4)) {
      case 0: return softextended::bits(static_cast<uint16_t>((sign << 15) | 0x7FFF), INTBIT);
      case 1: return softextended::bits(static_cast<uint16_t>(sign << 15), 0);
      default: {  // a NaN, quiet or signalling, with a payload
        uint64_t s = (r() | INTBIT) & ~(below(2) ? 0 : 1ull << 62);
        if ((s & ~INTBIT) == 0) s |= 1;
        return softextended::bits(static_cast<uint16_t>((sign << 15) | 0x7FFF), s);
      }
    }
  }
  softextended one() {
    const unsigned sign = static_cast<unsigned>(below(2));
    if (below(64) == 0) return special(sign);
    if (below(128) == 0)  // any bit pattern: unnormals, pseudo-denormals, pseudo-NaNs
      return softextended::bits(static_cast<uint16_t>(r()), r() >> below(2));
    return make(sign, field(), significand());
  }
  // The second operand: free, or near the first one's exponent (alignment
  // and cancellation), or placed so that a product or quotient lands near
  // the overflow or underflow limit.
  softextended partner(softextended a) {
    const unsigned sign = static_cast<unsigned>(below(2));
    const int fa = a.se & 0x7FFF;
    switch (below(6)) {
      case 0:
      case 1: return make(sign, fa - 70 + static_cast<int>(below(141)), significand());
      case 2: {  // nearly the same value: exact or nearly exact cancellation
        uint64_t s = a.sig ^ (below(2) ? 0 : 1ull << below(64));
        return make(sign, fa, s);
      }
      case 3: {  // fa + fb - BIAS near the top or the bottom of the range
        const int target = below(2) ? 0x7FFE - static_cast<int>(below(4)) + 2 : static_cast<int>(below(130)) - 65;
        const int fb = below(2) ? target - fa + BIAS : fa - target + BIAS;
        return make(sign, fb, significand());
      }
      default: return one();
    }
  }
};

struct mismatches {
  const char* op;
  long count = 0;
  void note(const std::string& what) {
    if (++count <= 5) ADD_FAILURE() << op << ": " << what;
  }
};

// One random run per operation, each its own test case.
struct operation {
  const char* name;
  softextended (*soft)(softextended, softextended);
  hardextended (*hard)(hardextended, hardextended);
};
// clang-format off
const operation operations[] = {
  {"add",    [](softextended a, softextended b) { return a + b; },       [](hardextended a, hardextended b) { return a + b; }},
  {"sub",    [](softextended a, softextended b) { return a - b; },       [](hardextended a, hardextended b) { return a - b; }},
  {"mul",    [](softextended a, softextended b) { return a * b; },       [](hardextended a, hardextended b) { return a * b; }},
  {"div",    [](softextended a, softextended b) { return a / b; },       [](hardextended a, hardextended b) { return a / b; }},
  // Most square roots of positive values: a negative b keeps a as it is.
  {"sqrt",   [](softextended a, softextended b) { return std::sqrt(b.se >> 15 ? a : std::fabs(a)); },
             [](hardextended a, hardextended b) { return std::sqrt(std::signbit(b) ? a : std::fabs(a)); }},
  {"negate", [](softextended a, softextended) { return -a; },            [](hardextended a, hardextended) { return -a; }},
  {"fabs",   [](softextended a, softextended) { return std::fabs(a); },  [](hardextended a, hardextended) { return std::fabs(a); }},
};
// clang-format on

class SoftArithmetic : public testing::TestWithParam<operation> {};

TEST_P(SoftArithmetic, MatchesTheX87) {
  const operation& o = GetParam();
  operands g;
  mismatches m{o.name};
  for (int k = 0; k < PAIRS; k++) {
    const softextended a = g.one(), b = g.partner(a);
    const softextended s = o.soft(a, b), h = fromhard(o.hard(tohard(a), tohard(b)));
    if (!same(s, h)) m.note(show(a) + " " + show(b) + ": soft " + show(s) + ", x87 " + show(h));
  }
  EXPECT_EQ(m.count, 0);
}

INSTANTIATE_TEST_SUITE_P(SoftExtended, SoftArithmetic, testing::ValuesIn(operations),
                         [](const testing::TestParamInfo<operation>& i) { return std::string(i.param.name); });

TEST(SoftExtended, ComparisonsMatchTheX87) {
  operands g;
  mismatches m{"compare"};
  for (int k = 0; k < PAIRS; k++) {
    const softextended a = g.one(), b = k % 4 == 0 ? a : g.partner(a);
    const hardextended x = tohard(a), y = tohard(b);
    const int soft = (a == b) | (a != b) << 1 | (a < b) << 2 | (a <= b) << 3 | (a > b) << 4 | (a >= b) << 5;
    const int hard = (x == y) | (x != y) << 1 | (x < y) << 2 | (x <= y) << 3 | (x > y) << 4 | (x >= y) << 5;
    if (soft != hard)
      m.note(show(a) + " " + show(b) + ": soft " + std::to_string(soft) + ", x87 " + std::to_string(hard));
  }
  EXPECT_EQ(m.count, 0);
}

// One rounding from the 64-bit significand, to normals, subnormals and
// infinity; NaNs keep sign and payload top.
TEST(SoftExtended, NarrowingMatchesTheX87) {
  operands g;
  mismatches tod{"to double"}, tof{"to float"};
  for (int k = 0; k < PAIRS; k++) {
    softextended a = g.one();
    // Exponents around the double's and the single's own ranges.
    if (k % 2 == 0 && (a.se & 0x7FFF) != 0x7FFF) {
      const int centre = k % 4 == 0 ? BIAS : BIAS + (g.below(2) ? 1 : -1) * (k % 8 == 2 ? 1023 : 127);
      a = g.make(a.se >> 15, centre - 60 + static_cast<int>(g.below(120)), a.sig);
      if (k % 16 == 6) a = g.make(a.se >> 15, BIAS - 1022 - 53 + static_cast<int>(g.below(60)), a.sig);
      if (k % 16 == 14) a = g.make(a.se >> 15, BIAS - 126 - 24 + static_cast<int>(g.below(30)), a.sig);
    }
    const hardextended h = tohard(a);
    const uint64_t sd = std::bit_cast<uint64_t>(static_cast<double>(a));
    const uint64_t hd = std::bit_cast<uint64_t>(static_cast<double>(h));
    if (sd != hd) tod.note(show(a) + ": soft " + std::to_string(sd) + ", x87 " + std::to_string(hd));
    const uint32_t sf = std::bit_cast<uint32_t>(static_cast<float>(a));
    const uint32_t hf = std::bit_cast<uint32_t>(static_cast<float>(h));
    if (sf != hf) tof.note(show(a) + ": soft " + std::to_string(sf) + ", x87 " + std::to_string(hf));
  }
  EXPECT_EQ(tod.count, 0);
  EXPECT_EQ(tof.count, 0);
}

// Exact widening from every single and double bit pattern class, and from
// integers.
TEST(SoftExtended, WideningMatchesTheX87) {
  std::mt19937_64 r{7};
  mismatches fromd{"from double"}, fromf{"from float"}, fromi{"from int64"};
  for (int k = 0; k < PAIRS; k++) {
    uint64_t bits = r();
    if (k % 4 == 0) bits &= 0x800FFFFFFFFFFFFFull;   // subnormals
    if (k % 16 == 1) bits |= 0x7FF0000000000000ull;  // infinities and NaNs
    const double d = std::bit_cast<double>(bits);
    const softextended sd = d, hd = fromhard(static_cast<hardextended>(d));
    if (!same(sd, hd)) fromd.note(std::to_string(bits) + ": soft " + show(sd) + ", x87 " + show(hd));
    uint32_t fbits = static_cast<uint32_t>(r());
    if (k % 4 == 0) fbits &= 0x807FFFFFu;
    if (k % 16 == 1) fbits |= 0x7F800000u;
    const float f = std::bit_cast<float>(fbits);
    const softextended sf = f, hf = fromhard(static_cast<hardextended>(f));
    if (!same(sf, hf)) fromf.note(std::to_string(fbits) + ": soft " + show(sf) + ", x87 " + show(hf));
    const int64_t i = static_cast<int64_t>(r()) >> (k % 64);
    const softextended si = i, hi = fromhard(static_cast<hardextended>(i));
    if (!same(si, hi)) fromi.note(std::to_string(i) + ": soft " + show(si) + ", x87 " + show(hi));
  }
  EXPECT_EQ(fromd.count, 0);
  EXPECT_EQ(fromf.count, 0);
  EXPECT_EQ(fromi.count, 0);
}

// Truncation toward zero into 16, 32 and 64 bits, around each limit; the
// x87 stores its integer indefinite (the smallest value) for anything out
// of range.
TEST(SoftExtended, IntegerTruncationMatchesTheX87) {
  operands g;
  mismatches m{"to integer"};
  for (int k = 0; k < PAIRS; k++) {
    softextended a = g.one();
    if ((a.se & 0x7FFF) != 0x7FFF) {
      const int width = k % 3 == 0 ? 15 : k % 3 == 1 ? 31 : 63;
      a = g.make(a.se >> 15, BIAS - 2 + static_cast<int>(g.below(width + 4)), a.sig);
      if (k % 7 == 0) a = g.make(a.se >> 15, BIAS + width, INTBIT | (g.below(2) ? 0 : g.below(4)));
    }
    const hardextended h = tohard(a);
    const int64_t s16 = static_cast<int16_t>(a), h16 = static_cast<int16_t>(h);
    const int64_t s32 = static_cast<int32_t>(a), h32 = static_cast<int32_t>(h);
    const int64_t s64 = static_cast<int64_t>(a), h64 = static_cast<int64_t>(h);
    if (s16 != h16 || s32 != h32 || s64 != h64)
      m.note(show(a) + ": soft " + std::to_string(s16) + " " + std::to_string(s32) + " " + std::to_string(s64) +
             ", x87 " + std::to_string(h16) + " " + std::to_string(h32) + " " + std::to_string(h64));
  }
  EXPECT_EQ(m.count, 0);
}

softextended bits(uint16_t se, uint64_t sig) { return softextended::bits(se, sig); }

// Named cases at the edges, each checked against the x87 and, where the
// value is known, against it too.
TEST(SoftExtended, EdgeCases) {
  const softextended one = 1, three = 3, maxnormal = bits(0x7FFE, ~0ull), minnormal = bits(1, INTBIT),
                     mindenormal = bits(0, 1), inf = bits(0x7FFF, INTBIT), qnan = bits(0x7FFF, 0xC000000000000123ull),
                     snan = bits(0x7FFF, 0x8000000000000456ull);
  const softextended ulp = bits(BIAS - 63, INTBIT), halfulp = bits(BIAS - 64, INTBIT);
  enum op { add, sub, mul, div, root };
  struct row {
    const char* name;
    op o;
    softextended a, b;
  };
  // clang-format off
  const row rows[] = {
    {"1 + half an ulp: tie to even, stays 1",    add, one, halfulp},
    {"1 + ulp + half an ulp: tie rounds up",     add, one + ulp, halfulp},
    {"1 + just over half an ulp",                add, one, halfulp + bits(BIAS - 120, INTBIT)},
    {"1 - 1: exact cancellation gives +0",       sub, one, one},
    {"-1 + 1 gives +0",                          add, -one, one},
    {"-0 + -0 keeps the sign",                   add, -softextended(0), -softextended(0)},
    {"-0 - +0",                                  sub, -softextended(0), softextended(0)},
    {"largest + largest overflows",              add, maxnormal, maxnormal},
    {"largest x 2 overflows",                    mul, maxnormal, softextended(2)},
    {"largest x (1 - ulp/2) rounds",             mul, maxnormal, one - halfulp},
    {"smallest normal / 2: a denormal",          div, minnormal, softextended(2)},
    {"smallest normal - smallest denormal",      sub, minnormal, mindenormal},
    {"smallest denormal / 2: tie to zero",       div, mindenormal, softextended(2)},
    {"smallest denormal x 1.5: tie to 2",        mul, mindenormal, softextended(1.5)},
    {"denormal + denormal into the normals",     add, bits(0, INTBIT - 1), bits(0, 1)},
    {"pseudo-denormal + 0",                      add, bits(0, INTBIT | 5), softextended(0)},
    {"pseudo-denormal + smallest denormal",      add, bits(0, INTBIT | 5), mindenormal},
    {"pseudo-denormal x 1",                      mul, bits(0, INTBIT | 5), one},
    {"1 / 3",                                    div, one, three},
    {"1 / 0: infinity",                          div, one, softextended(0)},
    {"0 / 0: default NaN",                       div, softextended(0), softextended(0)},
    {"infinity - infinity: default NaN",         sub, inf, inf},
    {"infinity x 0: default NaN",                mul, inf, softextended(0)},
    {"quiet NaN + signalling NaN",               add, qnan, snan},
    {"signalling NaN x 1: made quiet",           mul, snan, one},
    {"NaN - 1 keeps the NaN's sign",             sub, qnan, one},
    {"1 - NaN keeps the NaN's sign",             sub, one, qnan},
    {"NaNs of equal payload, signs differ",      add, qnan, -qnan},
    {"NaNs of equal payload, other order",       add, -qnan, qnan},
    {"sqrt 2",                                   root, softextended(2), one},
    {"sqrt -0 is -0",                            root, -softextended(0), one},
    {"sqrt -1: default NaN",                     root, -one, one},
    {"sqrt of the smallest denormal",            root, mindenormal, one},
    {"sqrt of the largest value",                root, maxnormal, one},
  };
  // clang-format on
  for (const row& r : rows) {
    softextended s;
    hardextended h = 0;
    const hardextended a = tohard(r.a), b = tohard(r.b);
    switch (r.o) {
      case add: s = r.a + r.b, h = a + b; break;
      case sub: s = r.a - r.b, h = a - b; break;
      case mul: s = r.a * r.b, h = a * b; break;
      case div: s = r.a / r.b, h = a / b; break;
      case root: s = std::sqrt(r.a), h = std::sqrt(a); break;
    }
    EXPECT_TRUE(same(s, fromhard(h))) << r.name << ": soft " << show(s) << ", x87 " << show(fromhard(h));
  }
  // Integers at their limits, in and out.
  const int64_t limits[] = {INT64_MIN, INT64_MIN + 1, INT64_MAX, INT32_MIN, INT32_MAX, INT16_MIN, INT16_MAX, -1, 1, 0};
  for (int64_t i : limits) {
    volatile int64_t v = i;
    const hardextended h = static_cast<hardextended>(v);
    EXPECT_TRUE(same(softextended(i), fromhard(h))) << i;
    EXPECT_EQ(static_cast<int64_t>(softextended(i)), i);
    EXPECT_EQ(static_cast<int32_t>(softextended(i)), static_cast<int32_t>(tohard(fromhard(h)))) << i;
    EXPECT_EQ(static_cast<int16_t>(softextended(i)), static_cast<int16_t>(tohard(fromhard(h)))) << i;
  }
  // Known values, so that an error shared by both sides would show too.
  EXPECT_TRUE(same(one + halfulp, one));
  EXPECT_TRUE(same(maxnormal + maxnormal, inf));
  EXPECT_TRUE(same(softextended(0) / softextended(0), bits(0xFFFF, 0xC000000000000000ull)));
  EXPECT_TRUE(same(mindenormal / softextended(2), softextended(0)));
  EXPECT_EQ(static_cast<double>(std::sqrt(softextended(2))), std::sqrt(2.0));
  EXPECT_TRUE(same(sqrt(softextended(2)), std::sqrt(softextended(2))));
  EXPECT_TRUE(same(fabs(-softextended(2)), softextended(2)));
  EXPECT_EQ(static_cast<int16_t>(softextended(-40000)), INT16_MIN);
  EXPECT_EQ(static_cast<int64_t>(softextended(-2.75)), -2);
  // The Hercules bottom edge: 0.725 x 400 is just below 290 in extended.
  EXPECT_EQ(static_cast<int64_t>(softextended(0.725) * softextended(400.0f)), 289);
  EXPECT_TRUE(same(std::nextafter(one, softextended(2)), one + ulp));
  EXPECT_TRUE(same(std::nextafter(minnormal, softextended(0)), bits(0, INTBIT - 1)));
}

#else

TEST(SoftExtended, NeedsAnX87ToCompareWith) { GTEST_SKIP() << "long double is not the x87 format here"; }

#endif

}  // namespace
