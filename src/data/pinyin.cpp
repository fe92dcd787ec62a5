#include "data/pinyin.h"

#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// GB2312 level 1 is ordered by reading: each initial covers one range of codes.
struct LetterRange {
    char letter;
    unsigned first;
    unsigned last;
};
constexpr LetterRange Level1Ranges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7FE},
};

// Rows in which one initial ends and the next begins: only real trail bytes count there.
bool isBoundaryRow(unsigned char lead)
{
    switch (lead) {
    case 0xB0: case 0xB2: case 0xB4: case 0xB6: case 0xB7: case 0xB8: case 0xB9: case 0xBB:
    case 0xBF: case 0xC0: case 0xC2: case 0xC4: case 0xC5: case 0xC6: case 0xC8: case 0xCB:
    case 0xCD: case 0xCE: case 0xD1: case 0xD4:
        return true;
    default:
        return false;
    }
}

char level1Letter(unsigned code)
{
    for (const LetterRange &range : Level1Ranges) {
        if (code >= range.first && code <= range.last)
            return range.letter;
    }
    return 0;
}

} // namespace

std::optional<QChar> gbkInitial(unsigned char lead, unsigned char trail)
{
    const bool realTrail = trail >= 0xA1 && trail <= 0xFE;
    if (lead >= 0xB0 && lead <= 0xD7) {
        if (isBoundaryRow(lead)) {
            if (!realTrail)
                return std::nullopt;
            const unsigned code = (unsigned(lead) << 8) | trail;
            if (code == 0xB2CE)   // 参: read shēn as well as cān; the tables want S
                return QChar(u'S');
            return QChar(QLatin1Char(level1Letter(code)));
        }
        // A row inside one initial's range: every trail byte gives that initial.
        return QChar(QLatin1Char(level1Letter((unsigned(lead) << 8) | 0xA1)));
    }
    if (lead >= 0xD8 && lead <= 0xF7) {
        if (!realTrail)
            return std::nullopt;
        return QChar(QLatin1Char(PinyinLevel2Table[lead - 0xD8][trail - 0xA1]));
    }
    return std::nullopt;
}

QString pinyinInitials(const QString &text)
{
    if (text == u"重庆"_s)   // 重 is filed under zhòng; the city reads chóng
        return u"CQ"_s;

    // One converter pair for every call: opening an ICU converter costs more than the names
    // it converts, and a large custom-rate file asks for one name after another. Stateless
    // converters keep nothing from one call to the next.
    static QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
    static QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    const qsizetype n = bytes.size();
    QByteArray result;
    result.reserve(n);
    qsizetype i = 0;
    while (i < n - 1) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0xA0) {
            if (const auto letter = gbkInitial(b, static_cast<unsigned char>(bytes[i + 1])))
                result.append(char(letter->unicode()));
            i += 2;
        } else {
            result.append(char(b));
            i += 1;
        }
    }
    if (i == n - 1)
        result.append(bytes[i]);
    result.removeIf([](char c) { return c == '[' || c == ']'; });

    return decoder.decode(result);
}

} // namespace drellow
