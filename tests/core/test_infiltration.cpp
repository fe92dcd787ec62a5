// calculateInfiltration: the volume, its two-decimal text, the filled formula line and the
// field named at the first text that is not a number.
#include <gtest/gtest.h>
#include "core/infiltration.h"

using namespace drellow;
using namespace Qt::StringLiterals;

namespace {

using Fields = std::array<QString, infiltrationFieldCount>;

// Gives the default fields with one text replaced, so each case differs from a working input in a
// single place. The index follows the field order: safety factor, mantissa, exponent, gradient,
// area, duration.
Fields with(int index, const QString &text)
{
    Fields f = infiltrationDefaults();
    f[size_t(index)] = text;
    return f;
}

} // namespace

TEST(calculateInfiltration, VolumeTextAndFormulaLine)
{
    struct Case {
        const char *name;
        Fields fields;
        QString volume;
        QString lastLine;
    };
    // The defaults give 0.6 × 5×10^-5 × 1 × 50 × 86400 = 129.6. The formula line prints each field
    // as a number and not as typed, so 5.0 becomes 5 and the blanks around 259200 vanish, while
    // the volume keeps two decimals even when that leaves 0.00.
    const Case cases[] = {
        {"defaults (mantissa 5.0 written 5)", infiltrationDefaults(), u"129.60"_s,
         u"Wp = 0.6×5×10^(-5)×1×50×86400 = 129.60 m3"_s},
        {"exponent 0 takes the mantissa as K", with(2, u"0"_s), u"12960000.00"_s,
         u"Wp = 0.6×5×10^(0)×1×50×86400 = 12960000.00 m3"_s},
        {"negative safety factor, no range check", with(0, u"-0.5"_s), u"-108.00"_s,
         u"Wp = -0.5×5×10^(-5)×1×50×86400 = -108.00 m3"_s},
        {"three days, blanks around a field", with(5, u" 259200 "_s), u"388.80"_s,
         u"Wp = 0.6×5×10^(-5)×1×50×259200 = 388.80 m3"_s},
        {"tiny factor printed in scientific form", with(0, u"0.000001"_s), u"0.00"_s,
         u"Wp = 1E-6×5×10^(-5)×1×50×86400 = 0.00 m3"_s},
        {"fractional exponent", with(2, u"-4.5"_s), u"409.83"_s,
         u"Wp = 0.6×5×10^(-4.5)×1×50×86400 = 409.83 m3"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const InfiltrationOutcome r = calculateInfiltration(c.fields);
        ASSERT_EQ(r.status, InfiltrationOutcome::Status::Ok);
        EXPECT_EQ(r.volumeText, c.volume);
        // A fixed line count is needed before index 8 may be read: it is the empty line just above
        // the filled formula at index 9.
        ASSERT_EQ(r.processLines.size(), 10);
        EXPECT_EQ(r.processLines.first(), u"计算过程："_s);
        EXPECT_EQ(r.processLines[8], QString());
        EXPECT_EQ(r.processLines.last(), c.lastLine);
        EXPECT_TRUE(r.message().isEmpty());
    }
}

TEST(calculateInfiltration, FirstInvalidFieldIsNamed)
{
    struct Case {
        const char *name;
        Fields fields;
        InfiltrationField field;
        QString message;
    };
    // Gradient and duration are both unusable here. The fields are tested in order, so the earlier
    // one, index 3, must be reported.
    Fields twoBad = with(3, u"x"_s);
    twoBad[5] = QString();
    // Mantissa and exponent share the name K in the message, so only the enum value tells which of
    // the two texts was refused.
    const Case cases[] = {
        {"cleared a", with(0, QString()), InfiltrationField::SafetyFactor,
         u"出错：[安全系数a]数值有误，请检查！"_s},
        {"comma decimal in mantissa", with(1, u"5,0"_s), InfiltrationField::PermeabilityMantissa,
         u"出错：[渗透系数K]数值有误，请检查！"_s},
        {"a lone minus as exponent", with(2, u"-"_s), InfiltrationField::PermeabilityExponent,
         u"出错：[渗透系数K]数值有误，请检查！"_s},
        {"full-width digits in J", with(3, u"１"_s), InfiltrationField::HydraulicGradient,
         u"出错：[水力坡降J]数值有误，请检查！"_s},
        {"text in As", with(4, u"50m2"_s), InfiltrationField::Area,
         u"出错：[渗透面积As]数值有误，请检查！"_s},
        {"nan in Ts", with(5, u"nan"_s), InfiltrationField::Duration,
         u"出错：[渗透时间Ts]数值有误，请检查！"_s},
        {"the first of two bad fields", twoBad, InfiltrationField::HydraulicGradient,
         u"出错：[水力坡降J]数值有误，请检查！"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const InfiltrationOutcome r = calculateInfiltration(c.fields);
        ASSERT_EQ(r.status, InfiltrationOutcome::Status::InvalidField);
        EXPECT_EQ(r.invalidField, c.field);
        EXPECT_EQ(r.message(), c.message);
        // A refused input leaves no half-filled calculation behind that could be shown next to the
        // error.
        EXPECT_TRUE(r.processLines.isEmpty());
    }
}

TEST(calculateInfiltration, HugeExponentIsReportedAsOverflow)
{
    // 400 is a valid number, so no field is to blame; 10^400 is beyond the largest double, about
    // 1.8×10^308, and gets a status of its own.
    const InfiltrationOutcome r = calculateInfiltration(with(2, u"400"_s));
    EXPECT_EQ(r.status, InfiltrationOutcome::Status::Overflow);
    EXPECT_TRUE(r.volumeText.isEmpty());
}

TEST(infiltrationFormulaLines, TermsSeparatedByEmptyLines)
{
    const QStringList lines = infiltrationFormulaLines();
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines.first(), u"渗透量公式 :Wp=a×K×J×As×Ts"_s);
    EXPECT_EQ(lines.last(), u"      透池和渗透井宜按3d计。"_s);
    // Text stands at the even positions 0 to 16 and the empty lines between them at the odd ones,
    // so 17 lines hold nine texts.
    for (int i = 1; i < lines.size(); i += 2)
        EXPECT_TRUE(lines[i].isEmpty()) << i;
}
