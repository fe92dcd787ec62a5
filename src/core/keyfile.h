#pragma once
// name=value lists: configuration files, project files and result lists.
#include <unordered_map>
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

// The lookups above for many keys of one file: the first line of each key is found in one
// pass when the index is built, so each lookup costs a hash probe instead of a scan. The index
// refers to the keys where they stand, so the lines must outlive it and stay unchanged.
class KeyIndex {
public:
    explicit KeyIndex(const QStringList &lines);
    QString value(QStringView key) const;   // as keyValue
    // The same text, seen in the line it stands in (valid as long as the lines are): for values
    // that are only read, such as a zone's rows, which may be long.
    QStringView valueView(QStringView key) const;
    bool has(QStringView key) const;        // as hasKey

private:
    // Keys compared as keyValue compares them: letter case folded, one UTF-16 unit at a time.
    struct FoldedHash { size_t operator()(QStringView key) const noexcept; };
    struct FoldedEqual { bool operator()(QStringView a, QStringView b) const noexcept; };

    const QStringList &lines_;
    std::unordered_map<QStringView, qsizetype, FoldedHash, FoldedEqual> first_;   // key -> first line
};

} // namespace drellow
