/*
 * Formats doubles as locale-free text with std::to_chars, either shortest or fixed.
 */
#include "numbertext.h"

#include <charconv>
#include <cmath>

QByteArray shortestNumber(double v)
{
    if (!std::isfinite(v))
        return QByteArray();
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(r.ptr - buf));
}

QByteArray roundedNumber(double v, int decimals)
{
    if (!std::isfinite(v))
        return QByteArray();
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    char* end = r.ptr;
    // Only text with decimals holds a dot: 2.50 becomes "2.5", while 100 keeps its zeros.
    if (decimals > 0) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    QByteArray text(buf, int(end - buf));
    if (text == "-0")
        text = "0";
    return text;
}
