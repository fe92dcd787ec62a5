#pragma once
// A small JSON writer that keeps keys in the order they are written (QJsonObject sorts them).
#include <QString>
#include <QStringList>

namespace drellow::cli {

QString jsonString(const QString &text);
QString jsonStringArray(const QStringList &items);

// Builds "{...}" or "[...]" from already-encoded values.
class JsonObject {
public:
    JsonObject &add(const QString &key, const QString &encodedValue);
    QString text() const { return u'{' + parts_.join(u',') + u'}'; }
private:
    QStringList parts_;
};

class JsonArray {
public:
    JsonArray &add(const QString &encodedValue) { parts_.append(encodedValue); return *this; }
    QString text() const { return u'[' + parts_.join(u',') + u']'; }
private:
    QStringList parts_;
};

} // namespace drellow::cli
