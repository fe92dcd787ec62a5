// Pinyin initials of region names: the level-1 ranges, the generated level-2 table and the
// special cases of the region lists.
#include <cstring>
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QStringDecoder>
#include "data/pinyin.h"

using namespace Qt::StringLiterals;
using namespace drellow;

TEST(PinyinLevel2Table, ShapeAndKnownPositions)
{
    for (int row = 0; row < PinyinLevel2Rows; ++row) {
        ASSERT_EQ(std::strlen(PinyinLevel2Table[row]), size_t(PinyinLevel2Columns)) << row;
        for (int col = 0; col < PinyinLevel2Columns; ++col) {
            const char c = PinyinLevel2Table[row][col];
            const unsigned code = ((0xD8u + row) << 8) | (0xA1u + col);
            const bool radical = code == 0xE2BB || code == 0xECEA || code == 0xF2AE;
            if (radical)
                EXPECT_EQ(c, ' ') << std::hex << code;
            else
                EXPECT_TRUE(c >= 'A' && c <= 'Z' && c != 'I' && c != 'U' && c != 'V')
                    << std::hex << code << " " << c;
        }
    }
    EXPECT_EQ(std::string(PinyinLevel2Table[0]).substr(0, 10), "CJWGNSPGCG");
}

TEST(gbkInitial, LevelOneRangesAndTheirEdges)
{
    struct Case {
        unsigned code;
        char letter;   // 0: no letter
    };
    const Case cases[] = {
        {0xB0A1, 'A'}, {0xB0C4, 'A'}, {0xB0C5, 'B'}, {0xB2C0, 'B'}, {0xB2C1, 'C'},
        {0xB2CE, 'S'},   // the one exception inside C
        {0xB2CD, 'C'}, {0xB2CF, 'C'}, {0xB4ED, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A1, 'E'},
        {0xB7A2, 'F'}, {0xC5B6, 'O'}, {0xC5BD, 'O'}, {0xC5BE, 'P'}, {0xCDD9, 'T'}, {0xCDDA, 'W'},
        {0xD4D0, 'Y'}, {0xD4D1, 'Z'}, {0xD7FE, 'Z'},
        // Boundary rows: only trail bytes A1..FE count.
        {0xB0A0, 0}, {0xB0FF, 0}, {0xB240, 0}, {0xD440, 0},
        // Rows inside one letter: any trail byte gives the row's letter.
        {0xB140, 'B'}, {0xB1FF, 'B'}, {0xC380, 'M'}, {0xD7FF, 'Z'},
        // Level 2 from the table, outside A1..FE nothing.
        {0xD8A1, 'C'}, {0xD8A2, 'J'}, {0xE2BB, ' '}, {0xECEA, ' '}, {0xF2AE, ' '}, {0xD8A0, 0},
        {0xF7FF, 0},
        // Symbols, GBK extensions and single-byte leads give nothing.
        {0xA1A1, 0}, {0xAFFE, 0}, {0xF8A1, 0}, {0x8140, 0}, {0x4142, 0},
    };
    for (const Case &c : cases) {
        const auto letter = gbkInitial(c.code >> 8, c.code & 0xFF);
        if (c.letter == 0) {
            EXPECT_FALSE(letter) << std::hex << c.code;
        } else {
            ASSERT_TRUE(letter) << std::hex << c.code;
            EXPECT_EQ(letter->toLatin1(), c.letter) << std::hex << c.code;
        }
    }
}

TEST(gbkInitial, FirstAndLastCharacterOfEveryInitial)
{
    // The first and the last level-1 character read with each initial (their readings are in
    // any dictionary: 骏 jùn ends J at BFA5, 喀 kā begins K at BFA6), so every boundary is checked
    // from both sides.
    struct Case {
        char16_t character;
        unsigned code;
        char letter;
    };
    const Case cases[] = {
        {u'啊', 0xB0A1, 'A'}, {u'澳', 0xB0C4, 'A'}, {u'芭', 0xB0C5, 'B'}, {u'怖', 0xB2C0, 'B'},
        {u'擦', 0xB2C1, 'C'}, {u'错', 0xB4ED, 'C'}, {u'搭', 0xB4EE, 'D'}, {u'堕', 0xB6E9, 'D'},
        {u'蛾', 0xB6EA, 'E'}, {u'贰', 0xB7A1, 'E'}, {u'发', 0xB7A2, 'F'}, {u'咐', 0xB8C0, 'F'},
        {u'噶', 0xB8C1, 'G'}, {u'过', 0xB9FD, 'G'}, {u'哈', 0xB9FE, 'H'}, {u'祸', 0xBBF6, 'H'},
        {u'击', 0xBBF7, 'J'}, {u'骏', 0xBFA5, 'J'}, {u'喀', 0xBFA6, 'K'}, {u'阔', 0xC0AB, 'K'},
        {u'垃', 0xC0AC, 'L'}, {u'络', 0xC2E7, 'L'}, {u'妈', 0xC2E8, 'M'}, {u'穆', 0xC4C2, 'M'},
        {u'拿', 0xC4C3, 'N'}, {u'诺', 0xC5B5, 'N'}, {u'哦', 0xC5B6, 'O'}, {u'沤', 0xC5BD, 'O'},
        {u'啪', 0xC5BE, 'P'}, {u'瀑', 0xC6D9, 'P'}, {u'期', 0xC6DA, 'Q'}, {u'群', 0xC8BA, 'Q'},
        {u'然', 0xC8BB, 'R'}, {u'弱', 0xC8F5, 'R'}, {u'撒', 0xC8F6, 'S'}, {u'所', 0xCBF9, 'S'},
        {u'塌', 0xCBFA, 'T'}, {u'唾', 0xCDD9, 'T'}, {u'挖', 0xCDDA, 'W'}, {u'误', 0xCEF3, 'W'},
        {u'昔', 0xCEF4, 'X'}, {u'迅', 0xD1B8, 'X'}, {u'压', 0xD1B9, 'Y'}, {u'孕', 0xD4D0, 'Y'},
        {u'匝', 0xD4D1, 'Z'}, {u'座', 0xD7F9, 'Z'},
    };
    QStringEncoder gbk("GBK");
    for (const Case &c : cases) {
        const QString character(QChar{c.character});
        SCOPED_TRACE(character.toStdString());
        const QByteArray bytes = gbk.encode(character);
        ASSERT_EQ(bytes.size(), 2);
        EXPECT_EQ((unsigned(uchar(bytes[0])) << 8) | uchar(bytes[1]), c.code);
        const auto letter = gbkInitial(c.code >> 8, c.code & 0xFF);
        ASSERT_TRUE(letter);
        EXPECT_EQ(letter->toLatin1(), c.letter);
        EXPECT_EQ(pinyinInitials(character), QString(QLatin1Char(c.letter)));
    }
}

TEST(gbkInitial, EveryLevelOneCharacterOfARegionNameIsALetter)
{
    // Every GB2312 level-1 position decodes to a hanzi and gets a letter.
    QStringDecoder decoder("GBK");
    for (unsigned lead = 0xB0; lead <= 0xD7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9)
                continue;   // unassigned
            const auto letter = gbkInitial(lead, trail);
            ASSERT_TRUE(letter) << std::hex << lead << trail;
            EXPECT_TRUE(letter->isUpper());
        }
    }
}

TEST(pinyinInitials, RegionNames)
{
    const std::pair<QString, QString> cases[] = {
        {u"北京"_s, u"BJ"_s},
        {u"黑龙江"_s, u"HLJ"_s},
        {u"内蒙古"_s, u"NMG"_s},
        {u"重庆"_s, u"CQ"_s},           // table reading of 重 is Z
        {u"重庆市"_s, u"ZQS"_s},        // only the exact text is special
        {u"参"_s, u"S"_s},              // B2CE
        {u"[北京]"_s, u"BJ"_s},         // brackets removed
        {u"A1北-京"_s, u"A1B-J"_s},     // ASCII passes through
        {u"亳州"_s, u"BZ"_s},           // 亳 is level 2 (D9F1)
        {u"饣"_s, u" "_s},              // a radical: blank
        {u"x"_s, u"x"_s},               // one byte left at the end
        {u"北x"_s, u"Bx"_s},
        {u""_s, u""_s},
        {u"、北"_s, u"B"_s},            // a GB2312 symbol gives nothing
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(pinyinInitials(text), expected) << text.toStdString();
}
