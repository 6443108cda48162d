// number_text.h — numbers read from text (the command line, input scripts), the same on every
// platform and in every locale. The whole word must be the number, in the C notation whatever
// the process's locale: integers as [-]digits, floating point as [-]digits[.digits][e[+-]digits]
// (or ".5", "5.", "inf", "nan"); no leading '+' or space, no hexadecimal. A value out of the
// type's range (one that would wrap, overflow, or underflow past its smallest subnormal) is not
// a number either.
//
// The floating-point std::from_chars does exactly this, but libc++ (web, Android and Apple
// builds) has none; these read the validated word with strtod/strtof, with the decimal point
// the running locale expects, which rounds correctly everywhere.
#pragma once

#include <charconv>
#include <string_view>
#include <type_traits>

namespace engine {

bool ParseNumber(std::string_view word, float& out);
bool ParseNumber(std::string_view word, double& out);

template <class T>
requires std::is_integral_v<T>
bool ParseNumber(std::string_view word, T& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace engine
