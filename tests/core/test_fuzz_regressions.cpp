// Inputs found by the fuzz targets (fuzz/) that once misbehaved.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include <QByteArray>
#include <QString>

#include "core/numbers.h"
#include "core/textfile.h"

using namespace drellow;
using namespace Qt::StringLiterals;

// Only the first byte-order mark is a mark: a U+FEFF right after it is text (a zero-width
// no-break space) and survives reading, so a line written and read back stays the same.
TEST(FuzzRegressions, CharacterAfterByteOrderMarkIsKept)
{
    struct Case { const char *name; QByteArray bytes; TextEncoding encoding; };
    const QList<Case> cases = {
        {"utf16be", QByteArray("\xFE\xFF\xFE\xFF\x00\x41", 6), TextEncoding::Utf16BE},
        {"utf16le", QByteArray("\xFF\xFE\xFF\xFE\x41\x00", 6), TextEncoding::Utf16LE},
        {"utf8", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "A"), TextEncoding::Utf8Bom},
    };
    const QString expected = QString(QChar(0xFEFF)) + u"A"_s;
    for (const Case &c : cases) {
        const TextLines decoded = decodeTextLines(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
        ASSERT_EQ(decoded.lines.size(), 1) << c.name;
        EXPECT_EQ(decoded.lines.first(), expected) << c.name;
        for (TextEncoding enc : {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE})
            EXPECT_EQ(decodeTextLines(encodeTextLines(decoded.lines, enc)).lines, decoded.lines) << c.name;
    }
}

// The largest finite doubles: their general format read as no number (fifteen digits of
// 1.7976931348623157e308 round up past the largest double).
TEST(FuzzRegressions, GeneralFormatOfTheLargestDoublesReadsBack)
{
    const double largest = std::numeric_limits<double>::max();
    for (const double value : {largest, -largest, std::nextafter(largest, 0.0), 1.79769313486231e308,
                               1.7976931348623e308, -1.79769313486232e300}) {
        SCOPED_TRACE(value);
        const std::optional<double> back = parseNumber(formatGeneral(value));
        ASSERT_TRUE(back.has_value()) << formatGeneral(value).toStdString();
        EXPECT_LE(std::fabs(*back), largest);
        EXPECT_NEAR(*back / value, 1.0, 1e-14);
    }
    EXPECT_EQ(formatGeneral(-largest), u"-1.79769313486231E308"_s);
    EXPECT_EQ(formatGeneral(1.5e300), u"1.5E300"_s);
}
