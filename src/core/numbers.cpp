#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <QVarLengthArray>

namespace drellow {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The ASCII copy of a number: on the stack for any ordinary length, so that reading a cell does
// not allocate.
using NumberText = QVarLengthArray<char, 64>;

// Checks the strict grammar and copies the number (without blanks) into out as ASCII.
bool scanNumber(QStringView text, NumberText &out, bool allowFraction)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    if (b == e)
        return false;
    out.clear();
    qsizetype i = b;
    if (text[i] == u'+' || text[i] == u'-') {
        // A leading '+' is accepted but not copied, because std::from_chars takes only a minus
        // sign there. In the exponent it takes either sign, so both are copied below.
        if (text[i] == u'-')
            out.append('-');
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < e; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            out.append(char(c.unicode()));
            ++digits;
        } else if (c == u'.' && !point && allowFraction) {
            out.append('.');
            point = true;
        } else {
            break;
        }
    }
    // Digits may stand on either side of the point: ".5" and "5." pass, while "." and a bare sign
    // fail here.
    if (digits == 0)
        return false;
    // For integers the exponent letter is left unread, and the final test then rejects the text.
    if (i < e && (text[i] == u'e' || text[i] == u'E') && allowFraction) {
        out.append('e');
        ++i;
        if (i < e && (text[i] == u'+' || text[i] == u'-')) {
            out.append(char(text[i].unicode()));
            ++i;
        }
        int expDigits = 0;
        for (; i < e && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            out.append(char(text[i].unicode()));
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over, such as a unit, a second point or a blank between digits, makes the
    // whole text invalid instead of yielding the number before it.
    return i == e;
}

// The 15 significant digits of |value| and the decimal exponent of the first one.
struct Digits {
    char d[16];
    int exponent;
};

Digits significantDigits(double value)
{
    // to_chars rounds exactly like printf's "%.14e" and is several times faster; the
    // calculation formats thousands of values per run.
    char buf[40];
    // One character of buf is held back for the terminating zero that stops the loops below.
    const auto written = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value),
                                       std::chars_format::scientific, 14);
    *written.ptr = 0;
    Digits r{};
    int k = 0;
    const char *p = buf;
    // Precision 14 means one digit before the point and 14 after it, so the loop fills 15 places
    // of d. Both callers deal with NaN and infinity first, as their texts hold no digits.
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            r.d[k++] = *p;
    }
    r.d[15] = 0;
    // The exponent as to_chars writes it: 'e', a sign, then at least two digits.
    int exponent = 0;
    if (*p == 'e') {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        for (; *p >= '0' && *p <= '9'; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    r.exponent = exponent;
    return r;
}

// |value| scaled by 10^decimals and rounded half away from zero on its 15-digit decimal form,
// as a string of digits (no leading zeros but "0").
std::string scaledRounded(double value, int decimals)
{
    if (value == 0)
        return "0";
    const Digits g = significantDigits(value);
    // For 12.345 the exponent is 1, so two decimals keep 1 + 1 + 2 = 4 digits, 1234; the next
    // digit is 5 and rounds them up to 1235.
    const int keep = g.exponent + 1 + decimals;   // digits of g.d left of the rounding point
    std::string n;
    // All 15 digits lie left of the rounding point: nothing is rounded, and zeros fill the places
    // beyond them.
    if (keep >= 15) {
        n.assign(g.d, 15);
        n.append(size_t(keep - 15), '0');
    } else if (keep <= 0) {
        // With keep at 0 the first digit decides: to no decimals, 0.5 gives 1 and 0.4 gives 0.
        // With keep below 0 the scaled value is under 0.1 and gives 0.
        n.assign(1, (keep == 0 && g.d[0] >= '5') ? '1' : '0');
    } else {
        n.assign(g.d, size_t(keep));
        if (g.d[keep] >= '5') {
            int i = keep - 1;
            // The carry runs left through the nines. When it passes the first digit, 999 has
            // become 000 and a 1 is put in front, giving 1000.
            while (i >= 0 && n[size_t(i)] == '9') {
                n[size_t(i)] = '0';
                --i;
            }
            if (i < 0)
                n.insert(n.begin(), '1');
            else
                ++n[size_t(i)];
        }
    }
    const size_t first = n.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : n.substr(first);
}

QString formatDecimal(double value, int maxDecimals, int minDecimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const std::string n = scaledRounded(value, maxDecimals);
    const bool zero = (n == "0");
    // n holds the value times 10^maxDecimals: its last maxDecimals digits (padded with leading
    // zeros) are the fraction, the rest (or "0") the integer part.
    const size_t len = n.size(), md = size_t(maxDecimals);
    QVarLengthArray<char, 64> out;
    if (value < 0 && !zero)
        out.append('-');
    // With two decimals, 12.35 has n = "1235", split into 12 and 35. For 0.05 n is just "5", so
    // the integer part is 0 and one zero pads the fraction to 05.
    if (len > md)
        out.append(n.data(), qsizetype(len - md));
    else
        out.append('0');
    const size_t fractionDigits = std::min(len, md);
    out.append('.');
    for (size_t i = fractionDigits; i < md; ++i)
        out.append('0');
    out.append(n.data() + (len - fractionDigits), qsizetype(fractionDigits));
    qsizetype fractionSize = qsizetype(md);
    // The point is still in place here even when md is 0, and trimming stops at minDecimals, so
    // the zeros of an integer such as 100 are kept.
    while (fractionSize > minDecimals && out.back() == '0') {
        out.removeLast();
        --fractionSize;
    }
    if (fractionSize == 0)
        out.removeLast();   // the point
    return QString::fromLatin1(out.data(), out.size());
}

} // namespace

std::optional<double> parseNumber(QStringView text)
{
    NumberText ascii;
    if (!scanNumber(text, ascii, true))
        return std::nullopt;
    double v = 0;
    const char *first = ascii.data();
    const char *last = ascii.data() + ascii.size();
    // An overflowing text such as 1e999 comes back with an error code and is rejected, not turned
    // into infinity.
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> toTenThousandths(double value)
{
    const double scaled = value * 10000;
    // The limit lies just under 2^63, about 9.22e18, beyond which llround has no usable result.
    // Within it, 1.23456 scales to 12345.6 and gives 12346.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return std::nullopt;
    return std::llround(scaled);
}

double fromTenThousandths(qint64 ticks)
{
    return double(ticks) / 10000;
}

bool isNumber(QStringView text)
{
    return parseNumber(text).has_value();
}

double numberOr(QStringView text, double fallback)
{
    return parseNumber(text).value_or(fallback);
}

std::optional<qint64> parseInteger(QStringView text)
{
    NumberText ascii;
    if (!scanNumber(text, ascii, false))
        return std::nullopt;
    qint64 v = 0;
    // Digits that exceed the 64-bit range give an error code here instead of wrapping round.
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (ec != std::errc() || ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return v;
}

double roundHalfUp(double x, int digits)
{
    const double p = std::pow(10.0, digits);
    // volatile forces y to be stored, so wider registers or a fused multiply cannot carry extra
    // bits into y - t. For 2.675 and two digits the product rounds to exactly 267.5, and the
    // result is 2.68.
    const volatile double y = x * p;   // rounded to double before the fraction is tested
    double t = std::trunc(y);
    if (y - t >= 0.5)
        t += 1;
    return t / p;
}

QString formatFloat(QStringView pattern, double value)
{
    // Digits after the point: '0' forces one, '#' allows one. Before the point, a '0' forces
    // an integer digit. The "###.##" pattern forces none; we still print the leading zero of a
    // value below 1 and "0" for zero, which is what a designer expects to read.
    const qsizetype point = pattern.indexOf(u'.');
    int minDecimals = 0, maxDecimals = 0;
    QString suffix;
    if (point >= 0) {
        for (qsizetype i = point + 1; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            if (c == u'0') {
                ++minDecimals;
                ++maxDecimals;
            } else if (c == u'#') {
                ++maxDecimals;
            } else {
                // The first other character ends the counting, and the rest is printed as it
                // stands: "###0.##%" gives minDecimals 0, maxDecimals 2 and the suffix "%".
                suffix = pattern.mid(i).toString();
                break;
            }
        }
    } else {
        // Without a point both counts stay 0, so the value is rounded to a whole number.
        qsizetype i = 0;
        while (i < pattern.size() && (pattern[i] == u'#' || pattern[i] == u'0'))
            ++i;
        suffix = pattern.mid(i).toString();
    }
    return formatDecimal(value, maxDecimals, minDecimals) + suffix;
}

QString formatFixed(double value, int decimals)
{
    // Equal limits keep the trailing zeros: 2.5 with two decimals gives 2.50.
    return formatDecimal(value, decimals, decimals);
}

QString formatGeneral(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen digits of the largest doubles round up past the largest double, to a text that
    // reads as no number: those are written rounded toward zero instead.
    constexpr double LargestGeneral = 1.79769313486231e308;
    if (std::fabs(value) > LargestGeneral)
        value = std::copysign(LargestGeneral, value);
    const Digits g = significantDigits(value);
    std::string d(g.d, 15);
    while (d.size() > 1 && d.back() == '0')
        d.pop_back();
    std::string out;
    if (value < 0)
        out += '-';
    const int e = g.exponent;
    if (e < -5 || e >= 15) {
        out += d[0];
        if (d.size() > 1) {
            out += '.';
            out += d.substr(1);
        }
        out += 'E';
        out += std::to_string(e);
    } else if (e < 0) {
        out += "0.";
        out.append(size_t(-e - 1), '0');
        out += d;
    } else {
        const size_t intDigits = size_t(e) + 1;
        if (d.size() <= intDigits) {
            out += d;
            out.append(intDigits - d.size(), '0');
        } else {
            out += d.substr(0, intDigits);
            out += '.';
            out += d.substr(intDigits);
        }
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString formatMessage(QStringView pattern, std::initializer_list<MessageArg> args)
{
    QString out;
    auto arg = args.begin();
    // Gives the next argument, or null once they run out; a placeholder left without one prints
    // nothing.
    const auto next = [&]() -> const MessageArg * {
        if (arg == args.end())
            return nullptr;
        return &*arg++;
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        const QChar k = pattern[i + 1];
        if (k == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // %.Nf
        if (k == u'.' && i + 3 < pattern.size() && pattern[i + 2].isDigit() && pattern[i + 3] == u'f') {
            // N is a single digit. A text argument counts as 0 here, whereas the other
            // placeholders print it unchanged.
            const MessageArg *a = next();
            out += a ? formatFixed(a->isText() ? 0.0 : a->number(), pattern[i + 2].digitValue()) : QString();
            i += 3;
            continue;
        }
        const MessageArg *a = nullptr;
        switch (k.unicode()) {
        case u's':
        case u'S':
            a = next();
            if (a)
                out += a->isText() ? a->text() : formatGeneral(a->number());
            ++i;
            continue;
        case u'd':
            // The conversion to qint64 drops the fraction, so 2.9 prints as 2.
            a = next();
            if (a)
                out += a->isText() ? a->text() : QString::number(qint64(a->number()));
            ++i;
            continue;
        case u'g':
            a = next();
            if (a)
                out += a->isText() ? a->text() : formatGeneral(a->number());
            ++i;
            continue;
        default:
            // An unknown letter uses up no argument: only the '%' is copied now, and the letter
            // follows as ordinary text in the next round.
            out += c;
        }
    }
    return out;
}

} // namespace drellow
