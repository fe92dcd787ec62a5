// Pinyin initials of region names: the level-1 ranges, the generated level-2 table and the
// special cases of the region lists.
#include <cstring>
#include <gtest/gtest.h>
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
