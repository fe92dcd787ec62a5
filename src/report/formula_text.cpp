/*
 * Turns doubles into decimal text for written formulas and gives their builders one shared source
 * of zone numbers. A FormulaScope points the shared pointer at its own source, and numbersOf reads
 * through it until the scope ends. fewestDigits tries ever finer roundings until the caller's test
 * accepts one.
 */
#include "report/formula_text.h"

#include "core/numbers.h"

namespace drellow::formula {

namespace {

const IndicatorNumberSource *current = nullptr;

const IndicatorNumberSource &emptyProjectSource()
{
    static const IndicatorNumberSource source{ProjectModel()};
    return source;
}

bool isNumberCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

} // namespace

const IndicatorNumberSource &numberSource()
{
    return current ? *current : emptyProjectSource();
}

IndicatorNumbers numbersOf(const ZoneRecord &record)
{
    return numberSource().numbers(record);
}

FormulaScope::FormulaScope(const ProjectModel &project) : source_(project), previous_(current)
{
    current = &source_;
}

FormulaScope::~FormulaScope()
{
    // Nested scopes must end in reverse order, or this restores a pointer to a destroyed source.
    current = previous_;
}

QString exact(double value)
{
    const QString general = formatGeneral(value);
    if (!general.contains(u'E'))
        return general;
    QString fixed = formatFixed(value, 12);
    // 0.000010000000 becomes 0.00001; the test for a point keeps a whole number's own zeros.
    while (fixed.contains(u'.') && (fixed.endsWith(u'0') || fixed.endsWith(u'.')))
        fixed.chop(1);
    return fixed;
}

QString fewestDigits(double value, int minDecimals, const std::function<bool(const QString &)> &holds)
{
    for (int decimals = minDecimals; decimals <= 12; ++decimals) {
        // exact drops trailing zeros, so 2.50 is tested as 2.5 even with minDecimals 2.
        const QString text = exact(roundHalfUp(value, decimals));
        if (holds(text))
            return text;
    }
    return exact(value);
}

QString keepNumbersWhole(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // 12.5 gets three joiners, one before each character but the first.
        if (i > 0 && isNumberCharacter(text[i]) && isNumberCharacter(text[i - 1]))
            out += QChar(0x2060);
        out += text[i];
        // A long formula is one word to a line breaker: it may break after an operator.
        if (text[i] == u'+' || text[i] == u'×' || text[i] == u'÷')
            out += QChar(0x200B);
    }
    return out;
}

} // namespace drellow::formula
