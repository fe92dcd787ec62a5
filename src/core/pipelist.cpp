#include "core/pipelist.h"

#include <algorithm>

namespace drellow {

namespace {

constexpr QChar Delimiter = u'|';
constexpr QChar Quote = u'"';

// A blank the loose reading skips around items: blanks and control characters other than NUL.
bool isLooseBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

} // namespace

PipeListReader::PipeListReader(QStringView text, bool strict) : strict_(strict)
{
    // A NUL character ends the text as it would a C string.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    text_ = nul >= 0 ? text.left(nul) : text;
    skipBlanks();
}

void PipeListReader::skipBlanks()
{
    if (strict_)
        return;
    while (pos_ < text_.size() && isLooseBlank(text_[pos_]))
        ++pos_;
}

bool PipeListReader::next(QStringView &item)
{
    if (trailingEmpty_) {
        trailingEmpty_ = false;
        item = QStringView();
        return true;
    }
    const qsizetype n = text_.size();
    if (pos_ >= n)
        return false;
    if (text_[pos_] == Quote) {
        item = readQuoted();
    } else {
        const qsizetype start = pos_;
        while (pos_ < n && text_[pos_] != Delimiter && (strict_ || text_[pos_].unicode() > 32))
            ++pos_;
        item = text_.sliced(start, pos_ - start);
    }
    skipBlanks();
    if (pos_ < n && text_[pos_] == Delimiter) {
        trailingEmpty_ = pos_ + 1 == n;
        ++pos_;
        skipBlanks();
    }
    return true;
}

// Reads a quoted item starting at the quote; a doubled quote stands for one. Leaves the position
// just after the closing quote (or at the end of an unterminated item).
QStringView PipeListReader::readQuoted()
{
    const qsizetype n = text_.size();
    ++pos_;
    qsizetype quote = text_.indexOf(Quote, pos_);
    if (quote < 0)
        quote = n;
    // The usual item holds no doubled quote: it is shown where it stands.
    if (quote + 1 >= n || text_[quote + 1] != Quote) {
        const QStringView item = text_.sliced(pos_, quote - pos_);
        pos_ = std::min(quote + 1, n);
        return item;
    }
    unquoted_.clear();
    while (pos_ < n) {
        quote = text_.indexOf(Quote, pos_);
        if (quote < 0)
            quote = n;
        unquoted_ += text_.sliced(pos_, quote - pos_);
        pos_ = quote;
        if (pos_ >= n)
            break;
        ++pos_;   // past the quote
        if (pos_ >= n || text_[pos_] != Quote)
            break;   // the closing quote
        unquoted_ += Quote;   // a doubled quote stands for one
        ++pos_;
    }
    return unquoted_;
}

namespace {

QStringList split(QStringView text, bool strict, qsizetype maxItems = -1)
{
    QStringList items;
    // Room for the items at once, so a project's tens of thousands of rows are not each grown
    // a cell at a time. Delimiters inside quotes make the count too high: it is capped, by the
    // caller's limit or by a few dozen, so a crafted text cannot make it reserve much.
    constexpr qsizetype UnboundedReserve = 64;
    const qsizetype expected = text.count(Delimiter) + 1;
    items.reserve(std::min(expected, maxItems >= 0 ? maxItems + 1 : UnboundedReserve));
    PipeListReader reader(text, strict);
    QStringView item;
    while ((maxItems < 0 || items.size() <= maxItems) && reader.next(item))
        items.append(item.toString());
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
QStringList splitStrict(QStringView text, qsizetype maxItems) { return split(text, true, std::max<qsizetype>(maxItems, 0)); }
QString joinStrict(const QStringList &items) { return join(items, true); }
QStringList splitLoose(QStringView text) { return split(text, false); }
QStringList splitLoose(QStringView text, qsizetype maxItems) { return split(text, false, std::max<qsizetype>(maxItems, 0)); }
QString joinLoose(const QStringList &items) { return join(items, false); }

} // namespace drellow
