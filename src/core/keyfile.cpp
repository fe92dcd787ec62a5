#include "core/keyfile.h"

namespace drellow {

qsizetype keyIndex(const QStringList &lines, QStringView key)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype eq = line.indexOf(u'=');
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

KeyIndex::KeyIndex(const QStringList &lines) : lines_(lines)
{
    first_.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq < 0)
            continue;
        QString key = lines[i].left(eq).toCaseFolded();
        if (!first_.contains(key))
            first_.insert(std::move(key), i);
    }
}

QString KeyIndex::value(QStringView key) const
{
    return valueView(key).toString();
}

QStringView KeyIndex::valueView(QStringView key) const
{
    const auto it = first_.constFind(key.toString().toCaseFolded());
    if (it == first_.constEnd())
        return {};
    const QString &line = lines_[*it];
    return QStringView(line).sliced(line.indexOf(u'=') + 1);
}

bool KeyIndex::has(QStringView key) const
{
    return first_.contains(key.toString().toCaseFolded());
}

} // namespace drellow
