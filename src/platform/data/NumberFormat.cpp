/*
 * Formats numbers by a digit pattern and builds the footer's byte-count text from it. FormatNumber
 * scales the value to whole units of its last place and rounds once. It then splits that digit
 * string into whole and fraction parts, trims and pads each by the pattern, and adds the locale's
 * sign and separators.
 */
#include "platform/data/NumberFormat.h"

#include <cmath>
#include <string>

namespace platform {

QString FormatNumber(double value, std::string_view pattern, const QLocale& locale) {
    const std::size_t point = pattern.find('.');
    const std::string_view whole = pattern.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    const bool group = whole.find(',') != std::string_view::npos;
    int minWhole = 0;
    for (char c : whole) minWhole += c == '0';
    int places = 0, minPlaces = 0;
    for (char c : fraction) {
        if (c == '#' || c == '0') ++places;
        // minPlaces becomes the position of the last '0': "0.0#" gives places 2 and minPlaces 1,
        // so 2.5 prints "2.5" and 2 prints "2.0".
        if (c == '0') minPlaces = places;
    }

    // -0.0 counts as not negative.
    const bool negative = std::signbit(value) && value != 0;
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, places));
    // A value that rounds to zero leaves no digits: 0.4 with "###,###" prints nothing.
    std::string digits = scaled >= 1 ? QString::number(scaled, 'f', 0).toStdString() : std::string();
    // Split into whole and fraction digits.
    if (static_cast<int>(digits.size()) < places) digits.insert(0, places - digits.size(), '0');
    std::string wholeDigits = digits.substr(0, digits.size() - places);
    std::string fracDigits = digits.substr(digits.size() - places);
    while (static_cast<int>(fracDigits.size()) > minPlaces && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    // Strip leading zeros, then pad to the forced places.
    std::size_t nz = wholeDigits.find_first_not_of('0');
    wholeDigits = nz == std::string::npos ? std::string() : wholeDigits.substr(nz);
    if (static_cast<int>(wholeDigits.size()) < minWhole) wholeDigits.insert(0, minWhole - wholeDigits.size(), '0');

    QString out;
    if (negative && (!wholeDigits.empty() || !fracDigits.empty())) out += locale.negativeSign();
    for (std::size_t i = 0; i < wholeDigits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it, so
        // "1024" becomes "1,024".
        if (group && i > 0 && (wholeDigits.size() - i) % 3 == 0) out += locale.groupSeparator();
        out += QLatin1Char(wholeDigits[i]);
    }
    if (!fracDigits.empty()) {
        out += locale.decimalPoint();
        out += QString::fromLatin1(fracDigits.data(), static_cast<qsizetype>(fracDigits.size()));
    }
    return out;
}

String ByteCountText(std::int64_t n, const QLocale& locale) {
    if (n == 1) return String::FromUtf8("1 byte");
    if (n > 1023)
        return String::FromQString(FormatNumber(static_cast<double>(n) * 0.0009765625, "###,###", locale) + QStringLiteral(" Kb"));
    return String::FromUtf8(std::to_string(n) + " bytes");
}

} // namespace platform
