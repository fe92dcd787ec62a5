#pragma once
// name=value lists: configuration files, project files and result lists.
#include <QString>
#include <QStringList>

namespace drellow {

// Value of the first line whose key (text before the first '=') equals key, compared without
// regard to letter case; empty when there is none. Lines without '=' are ignored.
QString keyValue(const QStringList &lines, QStringView key);

// True when some line has that key.
bool hasKey(const QStringList &lines, QStringView key);

// Index of the first line with that key, or -1.
qsizetype keyIndex(const QStringList &lines, QStringView key);

// Replaces the value of the first line with that key (keeping its position), or appends name=value.
void setKeyValue(QStringList &lines, const QString &key, const QString &value);

// The key and the value of one line ("a=b=c" gives "a" and "b=c"); a line without '=' gives
// itself as key and an empty value.
QString lineKey(const QString &line);
QString lineValue(const QString &line);

} // namespace drellow
