#pragma once
// The infiltration volume of a facility, Wp = a × K × J × As × Ts, with K entered as a mantissa
// and a power of ten. Pure calculation over the texts of the six input fields.
#include <array>
#include <QString>
#include <QStringList>

namespace drellow {

// The input fields in the order they are read.
enum class InfiltrationField { SafetyFactor, PermeabilityMantissa, PermeabilityExponent,
                               HydraulicGradient, Area, Duration };
inline constexpr int infiltrationFieldCount = 6;

// The defaults a fresh calculator shows: a, K mantissa, K exponent, J, As (m2), Ts (s).
std::array<QString, infiltrationFieldCount> infiltrationDefaults();

// The name a message gives a field, brackets included ("[渗透系数K]" for both parts of K).
QString infiltrationFieldName(InfiltrationField field);

// The formula and its terms as the calculator shows them beside the fields.
QStringList infiltrationFormulaLines();

struct InfiltrationOutcome {
    enum class Status { Ok, InvalidField, Overflow };
    Status status = Status::Ok;
    InfiltrationField invalidField = InfiltrationField::SafetyFactor;  // with InvalidField
    double volume = 0;          // Wp in m3
    QString volumeText;         // Wp with exactly two decimals
    QStringList processLines;   // the written-out calculation, ending with the filled formula
    // "出错：[字段]数值有误，请检查！" for an invalid field; empty otherwise.
    QString message() const;
};

// Reads the fields in order and stops at the first that is not a number. No range checks: a
// negative safety factor gives a negative volume. A result too large to represent is Overflow.
InfiltrationOutcome calculateInfiltration(const std::array<QString, infiltrationFieldCount> &fields);

} // namespace drellow
