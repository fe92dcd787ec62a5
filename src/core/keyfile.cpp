/*
 * Reads and changes name=value lines held in a string list, taking the text before the first '='
 * as the key and letting the first line with a key win. The free lookups scan the list on each
 * call through keyIndex, while KeyIndex scans it once when built and then answers from a hash map.
 * Both ignore letter case; the map does so by folding keys in its hash and its equality alike.
 */
#include "core/keyfile.h"

#include <QHashFunctions>

namespace drellow {

qsizetype keyIndex(const QStringList &lines, QStringView key)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype eq = line.indexOf(u'=');
        // The whole key must match: with equal lengths required, "rate2=5" is not taken for
        // "rate", and it is skipped without comparing any text.
        if (eq < 0 || eq != key.size())
            continue;
        if (QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString keyValue(const QStringList &lines, QStringView key)
{
    const qsizetype i = keyIndex(lines, key);
    if (i < 0)
        return {};
    const QString &line = lines[i];
    return line.mid(line.indexOf(u'=') + 1);
}

bool hasKey(const QStringList &lines, QStringView key)
{
    return keyIndex(lines, key) >= 0;
}

void setKeyValue(QStringList &lines, const QString &key, const QString &value)
{
    const qsizetype i = keyIndex(lines, key);
    // The line is rebuilt with the spelling passed in, so setting "Rate" over "rate=5" also
    // changes the letter case of the stored key.
    const QString line = key + u'=' + value;
    if (i < 0)
        lines.append(line);
    else
        lines[i] = line;
}

QString lineKey(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

QString lineValue(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

namespace {

char16_t foldedUnit(QChar c)
{
    // A surrogate is half of a character and has no folding of its own, so it is kept as it
    // stands.
    return c.isSurrogate() ? c.unicode() : QChar::toCaseFolded(c.unicode());
}

} // namespace

size_t KeyIndex::FoldedHash::operator()(QStringView key) const noexcept
{
    // Seeded: keys come from files, and a fixed hash would let a crafted file pile its keys into
    // one bucket.
    size_t hash = QHashSeed::globalSeed();
    // Hashing folded units gives "RATE" and "rate" the same hash; the map needs this for keys that
    // FoldedEqual calls equal.
    for (QChar c : key)
        hash = qHash(foldedUnit(c), hash);
    return hash;
}

bool KeyIndex::FoldedEqual::operator()(QStringView a, QStringView b) const noexcept
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldedUnit(a[i]) != foldedUnit(b[i]))
            return false;
    }
    return true;
}

KeyIndex::KeyIndex(const QStringList &lines) : lines_(lines)
{
    first_.reserve(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq >= 0)
            first_.try_emplace(QStringView(lines[i]).left(eq), i);   // the first line of a key stays
    }
}

QString KeyIndex::value(QStringView key) const
{
    return valueView(key).toString();
}

QStringView KeyIndex::valueView(QStringView key) const
{
    const auto it = first_.find(key);
    if (it == first_.end())
        return {};
    const QString &line = lines_[it->second];
    // The search cannot fail, as only lines with '=' entered the map. For "a=" the start equals
    // the length and the view is empty.
    return QStringView(line).sliced(line.indexOf(u'=') + 1);
}

bool KeyIndex::has(QStringView key) const
{
    return first_.contains(key);
}

} // namespace drellow
