// emscripten 3.1.6 ships a libc++ without std::bit_cast (C++20); its clang
// has the builtin the library function is made of. Included ahead of every
// source of the web build only.
#pragma once
#include <bit>
#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bit_cast between types of one size");
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
