// Inputs found by the fuzz targets (fuzz/) that once misbehaved.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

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
