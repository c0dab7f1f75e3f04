// Numbers formatted by pattern, as the status footer's byte count needs.
#pragma once

#include <cstdint>
#include <string_view>

#include <QLocale>
#include <QString>

#include "platform/data/String.h"

namespace platform {

// Formats `value` by a pattern of digit places: "#" shows a digit only when
// needed, "0" always shows one, a "," among them groups the thousands, and a
// "." starts the places after the decimal point. The value is rounded half
// away from zero to the places given. Group and decimal separators are the
// locale's. "###,###" gives 1024 as "1,024" and 0.4 as "".
QString FormatNumber(double value, std::string_view pattern, const QLocale& locale = QLocale());

// The byte count as the footer shows it: "1 byte", "n bytes" up to 1023,
// then the kilobytes rounded, thousands grouped, and " Kb".
String ByteCountText(std::int64_t n, const QLocale& locale = QLocale());

} // namespace platform
