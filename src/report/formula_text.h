#pragma once
// How the written formulas print their numbers, so that each formula, evaluated with its numbers
// exactly as printed, gives its printed result to the last printed digit: operands with the
// digits the calculation used, numbers kept whole across line ends.
#include <functional>
#include <QString>
#include "core/indicator_numbers.h"

namespace drellow::formula {

// The unrounded numbers of the project being written. A report sets them for its run
// (FormulaScope); the builders read them. Without a scope, those of an empty project.
const IndicatorNumberSource &numberSource();
IndicatorNumbers numbersOf(const ZoneRecord &record);

class FormulaScope {
public:
    explicit FormulaScope(const ProjectModel &project);
    ~FormulaScope();
    FormulaScope(const FormulaScope &) = delete;
    FormulaScope &operator=(const FormulaScope &) = delete;

private:
    IndicatorNumberSource source_;
    const IndicatorNumberSource *previous_;
};

// A number with all the digits it has (at most 15 significant, no exponent, no trailing zeros).
QString exact(double value);
// The value with the fewest decimals, from minDecimals up, for which holds(text) is true;
// exact(value) when none up to twelve decimals does.
QString fewestDigits(double value, int minDecimals, const std::function<bool(const QString &)> &holds);

// The text with a word joiner (U+2060) between the characters of every number, so that a line
// never ends inside one, and a zero-width space (U+200B) after every +, × and ÷, where a long
// formula may break instead.
QString keepNumbersWhole(const QString &text);

} // namespace drellow::formula
