/*
 * Reads a floating-point word in two steps: IsFloatText checks the whole word against the accepted
 * grammar, then strtof or strtod converts a null-terminated copy. The check comes first because
 * those functions also take leading spaces, a '+' and hexadecimal. The output is written only on
 * success, so a failed parse leaves the caller's value as it was.
 */
#include "platform/core/number_text.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Only `a` is lowered, so `b` must be given in lower case.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// Whether `word` is a floating-point number in the C notation; `point` is where its decimal
// point is (npos: none).
bool IsFloatText(std::string_view word, size_t& point) {
    point = std::string_view::npos;
    size_t i = 0;
    if (i < word.size() && word[i] == '-') ++i;
    std::string_view rest = word.substr(i);
    if (EqualsIgnoringCase(rest, "inf") || EqualsIgnoringCase(rest, "infinity") ||
        EqualsIgnoringCase(rest, "nan"))
        return true;
    // Counts digits on both sides of the point together: "5." and ".5" pass, while "." and "-"
    // have none and fail.
    size_t digits = 0;
    for (; i < word.size() && IsDigit(word[i]); ++i) ++digits;
    if (i < word.size() && word[i] == '.') {
        point = i++;
        for (; i < word.size() && IsDigit(word[i]); ++i) ++digits;
    }
    if (digits == 0) return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
        size_t exponentDigits = 0;
        for (; i < word.size() && IsDigit(word[i]); ++i) ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == word.size();
}

template <class T, class Convert>
bool ParseFloat(std::string_view word, T& out, Convert convert) {
    size_t point = 0;
    if (!IsFloatText(word, point)) return false;
    std::string text(word);
    if (point != std::string_view::npos) {
        // strtod reads the locale's decimal point, which is not '.' everywhere.
        const char* localePoint = std::localeconv()->decimal_point;
        // Under a locale with a decimal comma, "1.5" becomes "1,5" before conversion.
        if (localePoint && std::strcmp(localePoint, ".") != 0) text.replace(point, 1, localePoint);
    }
    // The conversion sets errno on a range error but does not clear it on success, so an old
    // ERANGE would reject a good number. "1e39" overflows a float and fails here, yet parses as a
    // double.
    errno = 0;
    char* end = nullptr;
    const T value = convert(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    out = value;
    return true;
}

}  // namespace

bool ParseNumber(std::string_view word, float& out) {
    return ParseFloat(word, out, [](const char* s, char** end) { return std::strtof(s, end); });
}

bool ParseNumber(std::string_view word, double& out) {
    return ParseFloat(word, out, [](const char* s, char** end) { return std::strtod(s, end); });
}

}  // namespace engine
