/*
 * Computes an infiltration volume from six texts and supplies the default texts, field names and
 * formula lines that go with it. The calculation parses the texts in enum order, multiplies them
 * and returns either a failure status or the volume with its written-out working. The defaults,
 * the enum and the unpacking of the parsed values share one order and must change together.
 */
#include "core/infiltration.h"

#include <cmath>
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace drellow {

std::array<QString, infiltrationFieldCount> infiltrationDefaults()
{
    // K is split into 5.0 and -5, that is 5.0×10^-5. These defaults give 0.6×0.00005×1×50×86400 =
    // 129.6 m3.
    return {u"0.6"_s, u"5.0"_s, u"-5"_s, u"1"_s, u"50"_s, u"86400"_s};
}

QString infiltrationFieldName(InfiltrationField field)
{
    switch (field) {
    case InfiltrationField::SafetyFactor: return u"[安全系数a]"_s;
    case InfiltrationField::PermeabilityMantissa:
    case InfiltrationField::PermeabilityExponent: return u"[渗透系数K]"_s;
    case InfiltrationField::HydraulicGradient: return u"[水力坡降J]"_s;
    case InfiltrationField::Area: return u"[渗透面积As]"_s;
    case InfiltrationField::Duration: return u"[渗透时间Ts]"_s;
    }
    return {};
}

QStringList infiltrationFormulaLines()
{
    const QStringList terms = {
        u"渗透量公式 :Wp=a×K×J×As×Ts"_s, u"式中："_s, u"  Wp--渗透量(m3)；"_s,
        u"   a--综合安全系数，一般取0.5~0.8；"_s, u"   K--土壤渗透系数(m/s)；"_s,
        u"   J--水力坡降，一般可取J=1.0；"_s, u"  As--有效渗透面积(m2)；"_s,
        u"  Ts--渗透时间(s)，按24h计，对于渗"_s, u"      透池和渗透井宜按3d计。"_s};
    QStringList lines;
    for (const QString &term : terms) {
        // An empty line goes between terms but not before the first, so the nine terms become 17
        // lines.
        if (!lines.isEmpty())
            lines << QString();
        lines << term;
    }
    return lines;
}

QString InfiltrationOutcome::message() const
{
    // Overflow also gives an empty text, so callers have to check the status to notice it.
    if (status != Status::InvalidField)
        return {};
    return u"出错："_s + infiltrationFieldName(invalidField) + u"数值有误，请检查！"_s;
}

InfiltrationOutcome calculateInfiltration(const std::array<QString, infiltrationFieldCount> &fields)
{
    InfiltrationOutcome outcome;
    std::array<double, infiltrationFieldCount> v{};
    for (int i = 0; i < infiltrationFieldCount; ++i) {
        const std::optional<double> parsed = parseNumber(fields[size_t(i)]);
        if (!parsed) {
            outcome.status = InfiltrationOutcome::Status::InvalidField;
            // The cast relies on the enum values running from 0 in the order of the array.
            outcome.invalidField = InfiltrationField(i);
            return outcome;
        }
        v[size_t(i)] = *parsed;
    }
    const auto [a, k1, k2, j, area, duration] = v;
    const double k = k1 * std::pow(10.0, k2);
    const double wp = a * k * j * area * duration;
    // This catches NaN as well as infinity: a zero mantissa with exponent 400 gives 0 × infinity.
    // The volume then stays 0 and both texts stay empty.
    if (!std::isfinite(wp)) {
        outcome.status = InfiltrationOutcome::Status::Overflow;
        return outcome;
    }
    outcome.volume = wp;
    outcome.volumeText = formatFixed(wp, 2);
    // The last line repeats the parsed inputs in formula order, with K as mantissa and exponent
    // rather than as the product k.
    outcome.processLines = {
        u"计算过程："_s,
        u"渗透量公式 :Wp=a×K×J×As×Ts"_s,
        u"式中：Wp--渗透量(m3)；"_s,
        u"       a--综合安全系数，一般取0.5~0.8；"_s,
        u"       K--土壤渗透系数(m/s)；"_s,
        u"       J--水力坡降，一般可取J=1.0；"_s,
        u"      As--有效渗透面积(m2)；"_s,
        u"      Ts--渗透时间(s)，按24h计，对于渗透池和渗透井宜按3d计。"_s,
        QString(),
        formatMessage(u"Wp = %g×%g×10^(%g)×%g×%g×%g = %.2f m3", {a, k1, k2, j, area, duration, wp}),
    };
    return outcome;
}

} // namespace drellow
