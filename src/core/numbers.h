#pragma once
// Parsing and formatting of the numbers kept as texts everywhere in the program.
#include <optional>
#include <QString>

namespace drellow {

// Strict decimal parsing: optional blanks around, optional sign, digits with at most one '.',
// optional exponent. No NaN, no infinity, no thousands separators, no empty text.
std::optional<double> parseNumber(QStringView text);
bool isNumber(QStringView text);
// The number, or fallback when the text does not parse.
double numberOr(QStringView text, double fallback);

// Fixed point with four decimals: the value in whole ten-thousandths, rounded to nearest, or
// nothing when the scaled value is not finite or not below 9.2e18 in magnitude (so it fits in
// 64 bits). A difference of two such values may not: take it in a wider type.
std::optional<qint64> toTenThousandths(double value);
double fromTenThousandths(qint64 ticks);

// Integer parsing under the same rules (no '.', no exponent).
std::optional<qint64> parseInteger(QStringView text);

// p = 10^digits; y = x * p rounded to double; t = trunc(y); t += 1 when frac(y) >= 0.5; t / p.
// Negative values therefore truncate toward zero (roundHalfUp(-1.25, 1) = -1.2).
double roundHalfUp(double x, int digits);

// Format patterns: "###0.##", "###0.###", "###0.#####", "###0.##%" (literal percent, value not
// scaled), "0.00", "0.000", "###.##". The value is first written with 15 significant digits,
// then rounded half away from zero at the last printed digit; no thousands separators; a value
// that rounds to zero prints without a minus sign.
QString formatFloat(QStringView pattern, double value);

// The general format (%g): at most 15 significant digits, no trailing zeros.
QString formatGeneral(double value);

// Fixed decimals (%.2f with decimals = 2), rounded as formatFloat rounds.
QString formatFixed(double value, int decimals);

// printf-like filling of message patterns: %s text, %d integer, %g general number, %.2f fixed,
// %% percent sign. Arguments are consumed in order.
class MessageArg {
public:
    MessageArg(const QString &s) : text_(s), isText_(true) {}
    MessageArg(const char16_t *s) : text_(QString::fromUtf16(s)), isText_(true) {}
    MessageArg(double v) : number_(v) {}
    MessageArg(int v) : number_(v) {}
    MessageArg(long v) : number_(static_cast<double>(v)) {}
    MessageArg(long long v) : number_(static_cast<double>(v)) {}
    bool isText() const { return isText_; }
    const QString &text() const { return text_; }
    double number() const { return number_; }
private:
    QString text_;
    double number_ = 0;
    bool isText_ = false;
};
QString formatMessage(QStringView pattern, std::initializer_list<MessageArg> args);

} // namespace drellow
