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

} // namespace drellow
