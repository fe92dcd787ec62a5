#include "core/pipelist.h"

#include <algorithm>

namespace drellow {

namespace {

constexpr QChar Delimiter = u'|';
constexpr QChar Quote = u'"';

// A blank the loose reading skips around items: blanks and control characters other than NUL.
bool isLooseBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// Reads a quoted item starting at text[pos] == '"'; a doubled quote stands for one. Leaves pos
// just after the closing quote (or at the end of an unterminated item).
QString readQuoted(QStringView text, qsizetype &pos)
{
    QString item;
    ++pos;
    // Runs between quotes go in whole: one allocation for the usual item without doubled quotes.
    while (pos < text.size()) {
        qsizetype quote = text.indexOf(Quote, pos);
        if (quote < 0)
            quote = text.size();
        item += text.sliced(pos, quote - pos);
        pos = quote;
        if (pos >= text.size())
            break;
        ++pos;   // past the quote
        if (pos >= text.size() || text[pos] != Quote)
            break;   // the closing quote
        item += Quote;   // a doubled quote stands for one
        ++pos;
    }
    return item;
}

// One reader for both variants; a NUL character ends the text as it would a C string.
QStringList split(QStringView text, bool strict, qsizetype maxItems = -1)
{
    QStringList items;
    qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text = text.left(nul);
    const qsizetype n = text.size();
    // Room for the items at once, so a project's tens of thousands of rows are not each grown
    // a cell at a time. Delimiters inside quotes make the count too high: it is capped, by the
    // caller's limit or by a few dozen, so a crafted text cannot make it reserve much.
    constexpr qsizetype UnboundedReserve = 64;
    const qsizetype expected = text.count(Delimiter) + 1;
    items.reserve(std::min(expected, maxItems >= 0 ? maxItems + 1 : UnboundedReserve));
    qsizetype pos = 0;
    if (!strict) {
        while (pos < n && isLooseBlank(text[pos]))
            ++pos;
    }
    while (pos < n) {
        if (maxItems >= 0 && items.size() > maxItems)
            break;
        if (text[pos] == Quote) {
            items.append(readQuoted(text, pos));
        } else {
            const qsizetype start = pos;
            while (pos < n && text[pos] != Delimiter && (strict || text[pos].unicode() > 32))
                ++pos;
            items.append(text.mid(start, pos - start).toString());
        }
        if (!strict) {
            while (pos < n && isLooseBlank(text[pos]))
                ++pos;
        }
        if (pos < n && text[pos] == Delimiter) {
            if (pos + 1 == n)
                items.append(QString());
            ++pos;
            if (!strict) {
                while (pos < n && isLooseBlank(text[pos]))
                    ++pos;
            }
        }
    }
    return items;
}

QString join(const QStringList &items, bool strict)
{
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &item = items[i];
        bool quote = false;
        for (QChar c : item) {
            if (c == Quote || c == Delimiter || c.unicode() == 0 || (!strict && c.unicode() <= 32)) {
                quote = true;
                break;
            }
        }
        if (i > 0)
            result += Delimiter;
        if (quote) {
            result += Quote;
            for (QChar c : item) {
                if (c == Quote)
                    result += Quote;
                result += c;
            }
            result += Quote;
        } else {
            result += item;
        }
    }
    return result;
}

} // namespace

QStringList splitStrict(QStringView text) { return split(text, true); }
QString joinStrict(const QStringList &items) { return join(items, true); }
QStringList splitLoose(QStringView text) { return split(text, false); }
QStringList splitLoose(QStringView text, qsizetype maxItems) { return split(text, false, std::max<qsizetype>(maxItems, 0)); }
QString joinLoose(const QStringList &items) { return join(items, false); }

} // namespace drellow
