// Text files, key files, pipe lists and the number formats every other module relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "core/input_limits.h"
#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/pipelist.h"
#include "core/textfile.h"

using namespace drellow;
using namespace Qt::StringLiterals;

namespace {

// The bare GBK bytes of one line: encodeTextLines ends the line with CR LF, and chopped(2) takes
// those two bytes off so that tests can add the line end they need.
QByteArray gbk(const QString &s) { return encodeTextLines({s}, TextEncoding::Gbk).chopped(2); }

} // namespace

TEST(TextFile, DecodesByByteOrderMarkElseGbk)
{
    const QString text = u"汇水面种类=硬屋面"_s;
    struct Case { const char *name; QByteArray bytes; TextEncoding encoding; };
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    // Each UTF-16 unit is split by hand, so the expected bytes do not come from the encoder under
    // test. "=" is U+003D: 3D 00 in little endian, 00 3D in big endian.
    for (QChar c : text + u"\r\n"_s) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const Case cases[] = {
        {"gbk", gbk(text) + "\r\n", TextEncoding::Gbk},
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8() + "\n", TextEncoding::Utf8Bom},
        {"utf16 le", le, TextEncoding::Utf16LE},
        {"utf16 be", be, TextEncoding::Utf16BE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextLines lines = decodeTextLines(c.bytes);
        EXPECT_EQ(lines.encoding, c.encoding);
        // One line, not two: the line end at the end of the bytes opens no empty line after it.
        // Comparing with the plain text also shows that the mark is not left in front of it.
        ASSERT_EQ(lines.lines.size(), 1);
        EXPECT_EQ(lines.lines[0], text);
    }
}

// GBK is decoded a piece at a time: a character cut where one piece ends, stray bytes and an
// unfinished character at the end come out as one whole decode gives them.
TEST(TextFile, GbkInPiecesReadsAsOneWholeDecode)
{
    const QString han(3 << 19, u'中');   // 3 MiB of two-byte characters: several pieces
    // Stateless makes each decode call complete in itself. Without it the D6 left at the end of
    // one round would be kept and joined to the first byte of the next.
    QStringDecoder whole("GBK", QStringDecoder::Flag::Stateless);
    ASSERT_TRUE(whole.isValid());
    // The lead sets where the two-byte characters start. With "a" they begin at odd offsets, so a
    // cut at an even offset falls inside a character; "a\x80" puts a stray byte right before the
    // first pair.
    for (const QByteArray &lead : {QByteArray(), QByteArray("a"), QByteArray("a\x80")}) {
        SCOPED_TRACE(lead.toHex().toStdString());
        const QByteArray body = gbk(han);
        ASSERT_EQ(body.size(), 2 * han.size());
        for (const QByteArray &tail : {QByteArray(), QByteArray("\xD6")}) {   // D6: a lead byte alone
            const QByteArray bytes = lead + body + "\xFF" + body + tail;
            const QString decoded = decodeGbkText(bytes);
            EXPECT_TRUE(decoded == QString(whole.decode(bytes)));
            // The FF between the two bodies counts as one character and the D6 tail adds none, so
            // the length is the same with and without the tail. For the lead "a\x80" it is 2 + 2 *
            // 1572864 + 1 = 3145731.
            ASSERT_EQ(decoded.size(), (lead.isEmpty() ? 0 : lead.size() == 1 ? 1 : 2) + 2 * han.size() + 1);
            // Every character after the lead is the one written (a cut never shifts the pairs).
            const qsizetype start = decoded.size() - 2 * han.size() - 1;
            // The first body starts right after the lead's characters and the second one place
            // further on, past the character that stands for FF.
            EXPECT_TRUE(QStringView(decoded).sliced(start, han.size()) == han);
            EXPECT_TRUE(QStringView(decoded).sliced(start + han.size() + 1) == han);
        }
    }
    // The same holds through decodeTextLines: a line far longer than one piece stays one line, and
    // the last line needs no line end.
    EXPECT_TRUE(decodeTextLines(gbk(u"汇水面"_s) + "\r\n" + gbk(han)).lines == (QStringList{u"汇水面"_s, han}));
}

TEST(TextFile, EveryLineEndEndsALine)
{
    // CR LF is one line end, not two, so only the second CR LF after "d" makes an empty line. The
    // final "e" counts although nothing ends it.
    const TextLines t = decodeTextLines("a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(t.lines, QStringList({u"a"_s, u"b"_s, u"c"_s, u"d"_s, QString(), u"e"_s}));
    EXPECT_TRUE(decodeTextLines("").lines.isEmpty());
    EXPECT_EQ(decodeTextLines("x\r\n").lines, QStringList{u"x"_s});
}

TEST(TextFile, WritesGbkWithCrLfAndKeepsTheReadEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"自定义.txt"_s);
    ASSERT_TRUE(writeTextFile(path, {u"北京"_s, u"a|b"_s}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read as raw bytes, since readTextFile would hide the line ends. The last line gets its CR LF
    // too.
    EXPECT_EQ(f.readAll(), gbk(u"北京"_s) + "\r\na|b\r\n");
    // Closed before the loop writes to the same path, because an open handle can block replacing a
    // file on Windows.
    f.close();

    // The reader is not told the encoding; it has to find it in the bytes. GBK comes last, so
    // nothing of the marked files written before it may remain.
    for (TextEncoding enc : {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Gbk}) {
        ASSERT_TRUE(writeTextFile(path, {u"河北=石家庄"_s}, enc));
        TextLines back;
        ASSERT_TRUE(readTextFile(path, back));
        EXPECT_EQ(back.encoding, enc);
        EXPECT_EQ(back.lines, QStringList{u"河北=石家庄"_s});
    }
}

TEST(TextFile, GbkThatBeginsLikeAByteOrderMarkIsWrittenSoItReadsBackAsWritten)
{
    // "锘" is EF BB in GBK and "开" BF AA: together the first bytes of the UTF-8 mark. (GBK never
    // starts with FF FE or FE FF: FF is no GBK byte.)
    QTemporaryDir dir;
    const QString path = dir.filePath(u"自定义.txt"_s);
    const struct {
        QStringList lines;
        TextEncoding written;
    } cases[] = {
        {{u"锘开|某市|85=30"_s}, TextEncoding::Utf8Bom},
        {{u"锘"_s}, TextEncoding::Gbk},                 // EF BB 0D 0A: no mark
        {{u"北京|北京|85=30"_s, u"锘开|某市"_s}, TextEncoding::Gbk},   // only the first bytes count
        {{QString(), u"锘开"_s}, TextEncoding::Gbk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join(u'/').toStdString());
        // encodingKeepingText names the encoding that the write below must then really use. For
        // "锘开" the GBK bytes EF BB BF AA would be read as a mark followed by a stray AA, so UTF-8
        // with a mark takes the place of the GBK asked for.
        EXPECT_EQ(encodingKeepingText(c.lines, TextEncoding::Gbk), c.written);
        ASSERT_TRUE(writeTextFile(path, c.lines));   // asked for GBK
        TextLines back;
        ASSERT_TRUE(readTextFile(path, back));
        EXPECT_EQ(back.lines, c.lines);
        EXPECT_EQ(back.encoding, c.written);
    }
}

TEST(TextFile, FilesOfMoreLinesThanTheLimitAreRefusedWithTheReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"blank.txt"_s);
    for (const QByteArray &ending : {QByteArray("\n"), QByteArray("\r"), QByteArray("\r\n")}) {
        SCOPED_TRACE(ending.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // WriteOnly empties the file, so the "=" of the round before is gone. Each ending makes
        // exactly the permitted number of blank lines; if CR LF counted twice, this file would
        // already be refused.
        file.write(ending.repeated(limits::MaxTextFileLines));
        file.close();
        TextLines lines;
        QString error;
        ASSERT_TRUE(readTextFile(path, lines, &error)) << error.toStdString();
        EXPECT_EQ(lines.lines.size(), limits::MaxTextFileLines);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("=");   // one line more, without a line end
        file.close();
        EXPECT_FALSE(readTextFile(path, lines, &error));
        // The text spells out 200000, so a change of limits::MaxTextFileLines has to be made here
        // as well.
        EXPECT_EQ(error, u"文件“%1”超过200000行，不予读取。"_s.arg(path));
    }
}

TEST(TextFile, FailedWriteKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.txt"_s);
    ASSERT_TRUE(writeTextFile(path, {u"old"_s}));
    QString error;
    // The folder "missing" does not exist and is not created by the write, which is what makes it
    // fail.
    EXPECT_FALSE(writeTextFile(dir.filePath(u"missing/a.txt"_s), {u"x"_s}, TextEncoding::Gbk, &error));
    EXPECT_FALSE(error.isEmpty());
    TextLines lines;
    EXPECT_FALSE(readTextFile(dir.filePath(u"nothing.txt"_s), lines, &error));
    ASSERT_TRUE(readTextFile(path, lines));
    EXPECT_EQ(lines.lines, QStringList{u"old"_s});
}

TEST(TextFile, TrimRemovesCodesUpToBlank)
{
    // QString::trimmed cannot stand in for trimText: it keeps U+0001 and removes the ideographic
    // space. Blanks inside the text stay.
    EXPECT_EQ(trimText(u"\t\x01 a b \r\n"_s), u"a b"_s);
    EXPECT_EQ(trimText(u"\u3000a"_s), u"\u3000a"_s);  // the ideographic space is not a control code
    EXPECT_EQ(trimText(u"   "_s), QString());
}

TEST(KeyFile, FirstMatchingKeyIgnoringCase)
{
    // A line splits at its first "=", so "Sign=a=b" has the value "a=b". A line without one holds
    // no key, and "Sig" shows that the beginning of a key does not match.
    const QStringList lines = {u"no equals"_s, u"Sign=a=b"_s, u"SIGN=second"_s, u"empty="_s};
    EXPECT_EQ(keyValue(lines, u"sign"), u"a=b"_s);
    EXPECT_EQ(keyValue(lines, u"empty"), QString());
    EXPECT_EQ(keyValue(lines, u"missing"), QString());
    EXPECT_EQ(keyValue(lines, u"no equals"), QString());
    EXPECT_EQ(keyValue(lines, u"Sig"), QString());
    // The index a file's many lookups use answers as the scan does.
    const KeyIndex index(lines);
    // An empty value and a missing key both read as an empty string, so has() is compared too.
    // "Sign=a" checks that index and scan agree on a key that itself contains "=".
    for (const char16_t *key : {u"sign", u"SiGn", u"empty", u"missing", u"no equals", u"Sig", u"Sign=a"}) {
        SCOPED_TRACE(QString::fromUtf16(key).toStdString());
        EXPECT_EQ(index.value(key), keyValue(lines, key));
        EXPECT_EQ(index.has(key), hasKey(lines, key));
    }
    QStringList edited = lines;
    // The first matching line is replaced in place and takes the caller's spelling of the key. The
    // later SIGN stays, but lookups stop at the first match and so give "new".
    setKeyValue(edited, u"sign"_s, u"new"_s);
    EXPECT_EQ(edited[1], u"sign=new"_s);
    EXPECT_EQ(edited[2], u"SIGN=second"_s);
}

struct PipeCase {
    const char16_t *text;
    QStringList items;
};

TEST(PipeList, StrictReading)
{
    // Blanks belong to the items, and a bar at the end opens a last empty item. A closing quote
    // ends its item even without a bar, so "a"b gives a and b; a quote never closed runs to the
    // end of the text.
    const PipeCase cases[] = {
        {u"", {}},
        {u"a", {u"a"_s}},
        {u"a|b", {u"a"_s, u"b"_s}},
        {u"a|", {u"a"_s, u""_s}},
        {u"|a", {u""_s, u"a"_s}},
        {u"a||b", {u"a"_s, u""_s, u"b"_s}},
        {u" a | b ", {u" a "_s, u" b "_s}},
        {u"\"\"", {u""_s}},
        {u"\"a|b\"|c", {u"a|b"_s, u"c"_s}},
        {u"\"say \"\"hi\"\"\"|x", {u"say \"hi\""_s, u"x"_s}},
        {u"\"a\"b|c", {u"a"_s, u"b"_s, u"c"_s}},
        {u"\"open|end", {u"open|end"_s}},
        {u"\"\"\"", {u"\""_s}},             // a doubled quote, then the text ends
        {u"\"a\"\"", {u"a\""_s}},
        {u"\"\"\"\"|b", {u"\""_s, u"b"_s}},
        {u"0.9|0.85|12.5|", {u"0.9"_s, u"0.85"_s, u"12.5"_s, u""_s}},
    };
    for (const PipeCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(splitStrict(c.text), c.items);
    }
}

TEST(PipeList, LooseReading)
{
    // Unlike in strict reading, blanks and tabs outside quotes separate items too, and those
    // around a bar are dropped. A bar as the very last character still gives an empty item, but a
    // bar followed by a blank does not.
    const PipeCase cases[] = {
        {u"", {}},
        {u"  a | b ", {u"a"_s, u"b"_s}},
        {u"a b|c", {u"a"_s, u"b"_s, u"c"_s}},
        {u"\"a b\"|c|", {u"a b"_s, u"c"_s, u""_s}},
        {u"a| ", {u"a"_s}},
        {u"80=25.2|85=33.5|90=45", {u"80=25.2"_s, u"85=33.5"_s, u"90=45"_s}},
        {u"\t\"x\"\"y\" |z", {u"x\"y"_s, u"z"_s}},
    };
    for (const PipeCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(splitLoose(c.text), c.items);
    }
}

TEST(PipeList, WritingQuotesOnlyWhatItMust)
{
    struct Case { QStringList items; const char16_t *strict; const char16_t *loose; };
    // A single empty item must be written as "", because empty text reads as no items at all;
    // after another item the bar alone is enough. Only joinLoose quotes items with a blank or tab,
    // which would split them in loose reading.
    const Case cases[] = {
        {{}, u"", u""},
        {{u""_s}, u"\"\"", u"\"\""},
        {{u"a"_s, u""_s}, u"a|", u"a|"},
        {{u"a b"_s, u"c"_s}, u"a b|c", u"\"a b\"|c"},
        {{u"a|b"_s}, u"\"a|b\"", u"\"a|b\""},
        {{u"say \"hi\""_s}, u"\"say \"\"hi\"\"\"", u"\"say \"\"hi\"\"\""},
        {{u"tab\there"_s, u"x"_s}, u"tab\there|x", u"\"tab\there\"|x"},
        {{u"透水铺装"_s, u"0.3"_s, u"0.3"_s, u"0"_s, u""_s}, u"透水铺装|0.3|0.3|0|", u"透水铺装|0.3|0.3|0|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items.join(u',').toStdString());
        EXPECT_EQ(joinStrict(c.items), QString::fromUtf16(c.strict));
        EXPECT_EQ(joinLoose(c.items), QString::fromUtf16(c.loose));
        // Whatever is written reads back as the same items, in both variants.
        EXPECT_EQ(splitStrict(joinStrict(c.items)), c.items);
        EXPECT_EQ(splitStrict(joinLoose(c.items)), c.items);
    }
}

TEST(Numbers, StrictParsing)
{
    struct Case { const char16_t *text; std::optional<double> value; };
    // Blanks around the number are allowed, but the rest must be one plain decimal number in ASCII
    // digits. 1e999 is refused instead of becoming infinity, and grouping commas, hexadecimal and
    // full-width digits are refused as well.
    const Case cases[] = {
        {u"12.5", 12.5}, {u"  12.5 ", 12.5}, {u"-3", -3.0}, {u"+3", 3.0}, {u".5", 0.5},
        {u"5.", 5.0}, {u"1e3", 1000.0}, {u"2.5E-1", 0.25}, {u"0", 0.0},
        {u"", std::nullopt}, {u"  ", std::nullopt}, {u"12a", std::nullopt}, {u"1,000", std::nullopt},
        {u"1.2.3", std::nullopt}, {u"NaN", std::nullopt}, {u"inf", std::nullopt}, {u"1e", std::nullopt},
        {u"- 1", std::nullopt}, {u".", std::nullopt}, {u"1e999", std::nullopt}, {u"0x10", std::nullopt},
        {u"１２", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(parseNumber(c.text), c.value);
    }
    EXPECT_EQ(parseInteger(u" 42 "), 42);
    // A fraction is refused, not cut down to 4.
    EXPECT_EQ(parseInteger(u"4.2"), std::nullopt);
    EXPECT_EQ(parseInteger(u"-7"), -7);
}

TEST(Numbers, RoundHalfUpTestsTheScaledDouble)
{
    EXPECT_DOUBLE_EQ(roundHalfUp(0.12345, 3), 0.123);
    EXPECT_DOUBLE_EQ(roundHalfUp(0.1235, 3), 0.124);
    // 2.675 is stored slightly below its written value, but times 100 it comes out as 267.5 and
    // rounds up to 268. Testing the exact stored value would give 2.67.
    EXPECT_DOUBLE_EQ(roundHalfUp(2.675, 2), 2.68);
    // Halves go up, not away from zero: -12.5 becomes -12. formatFloat differs here and writes
    // -2.675 as -2.68.
    EXPECT_DOUBLE_EQ(roundHalfUp(-1.25, 1), -1.2);
    EXPECT_DOUBLE_EQ(roundHalfUp(1000.004, 2), 1000.0);
    EXPECT_DOUBLE_EQ(roundHalfUp(0.6, 3), 0.6);
}

TEST(Numbers, TenThousandthsRoundToNearestAndRefuseWhatDoesNotFit)
{
    struct Case {
        double value;
        std::optional<qint64> ticks;
    };
    // A tick is 0.0001, so 9.1e14 becomes 9.1e18, under the 64-bit limit of about 9.22e18. 9.2e14
    // would just fit, yet it is refused, so the accepted range ends with a margin. Infinity and
    // NaN need refusing before the conversion, which C++ leaves undefined for them.
    const Case cases[] = {
        {33.50004, 335000},             // the table's 33.5 mm
        {-1.23456, -12346},             // nearest, not truncated
        {0.00004, 0},
        {0, 0},
        {9.1e14, 9100000000000000000LL},
        {-9.1e14, -9100000000000000000LL},
        {9.2e14, std::nullopt},         // past what 64 bits hold safely
        {-1e300, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toTenThousandths(c.value), c.ticks);
        // Rounding moves a value by at most half a tick, 0.00005. The large cases are left out
        // because doubles near 9.1e14 lie 0.125 apart, far coarser than that tolerance.
        if (c.ticks && std::fabs(c.value) < 1e6) {
            EXPECT_NEAR(fromTenThousandths(*c.ticks), c.value, 0.00005);
        }
    }
}

TEST(Numbers, FormatPatterns)
{
    struct Case { const char16_t *pattern; double value; const char16_t *text; };
    // "0" is a digit that is always written, "#" one that is dropped when not needed, and digits
    // before the point are never cut. "%" is only appended: 40 gives 40%, not 4000%. A value that
    // rounds to zero loses its minus sign, and "###.##" still writes 0 for zero.
    const Case cases[] = {
        {u"###0.##", 2.675, u"2.68"},
        {u"###0.##", 30.15, u"30.15"},
        {u"###0.##", 33.5, u"33.5"},
        {u"###0.##", 1000, u"1000"},
        {u"###0.##", 0.004, u"0"},
        {u"###0.##", 0.005, u"0.01"},
        {u"###0.##", -0.004, u"0"},
        {u"###0.##", -2.675, u"-2.68"},
        {u"###0.##", 1234567.891, u"1234567.89"},
        {u"###0.##", 0.1 + 0.2, u"0.3"},
        {u"###0.##", 99.995, u"100"},
        {u"###0.###", 0.8525, u"0.853"},
        {u"###0.###", 0.6, u"0.6"},
        {u"###0.#####", 0.03015, u"0.03015"},
        {u"###0.#####", 1.0 / 3.0, u"0.33333"},
        {u"###0.##%", 87.826086956, u"87.83%"},
        {u"###0.##%", 40, u"40%"},
        {u"###0.##%", 0, u"0%"},
        {u"0.00", 1000, u"1000.00"},
        {u"0.00", 60, u"60.00"},
        {u"0.000", 0.6, u"0.600"},
        {u"0.000", -0.0001, u"0.000"},
        {u"###.##", 33.456, u"33.46"},
        {u"###.##", 0, u"0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.pattern).toStdString() + " " + std::to_string(c.value));
        EXPECT_EQ(formatFloat(c.pattern, c.value), QString::fromUtf16(c.text));
    }
}

TEST(Numbers, GeneralAndFixed)
{
    struct Case { double value; const char16_t *text; };
    // Fifteen significant digits hide the binary error of 0.1 + 0.2. Small values stay plain down
    // to 0.00001, where Qt's own "g" format would already write 1e-05, and exponents carry neither
    // a plus sign nor leading zeros.
    const Case general[] = {
        {33.5, u"33.5"}, {85, u"85"}, {0, u"0"}, {-0.0, u"0"}, {150, u"150"}, {0.1 + 0.2, u"0.3"},
        {1.0 / 3.0, u"0.333333333333333"}, {12345678.9, u"12345678.9"}, {-2.5, u"-2.5"},
        {0.00001, u"0.00001"}, {0.0000015, u"1.5E-6"}, {1e20, u"1E20"}, {100.5 + 49.25, u"149.75"},
    };
    for (const Case &c : general) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatGeneral(c.value), QString::fromUtf16(c.text));
    }
    EXPECT_EQ(formatFixed(87.82608, 2), u"87.83"_s);
    EXPECT_EQ(formatFixed(2.675, 2), u"2.68"_s);
    // As with the patterns, a value that rounds to zero is written without a minus sign, while the
    // fixed number of decimals stays.
    EXPECT_EQ(formatFixed(-0.001, 2), u"0.00"_s);
    EXPECT_EQ(formatFixed(5, 2), u"5.00"_s);
}

TEST(Numbers, MessagePatterns)
{
    // Arguments are used up from left to right, and %% writes a percent sign without taking one.
    // So 80, 85 and 80 fill the three %g, and 70.843373 goes to %.2f as 70.84.
    EXPECT_EQ(formatMessage(u"(%d)%s", {3, u"绿地"_s}), u"(3)绿地"_s);
    EXPECT_EQ(formatMessage(u"=%g%%-[(%g%%- %g%% )]\r\n=%.2f%%", {80.0, 85.0, 80.0, 70.843373}),
              u"=80%-[(85%- 80% )]\r\n=70.84%"_s);
    EXPECT_EQ(formatMessage(u"a%%b", {}), u"a%b"_s);
    // A placeholder with no argument left writes nothing.
    EXPECT_EQ(formatMessage(u"%s", {}), QString());
}
