/*
 * Encodes texts as JSON, with jsonString doing the quoting for both array items and object keys.
 */
#include "json_writer.h"

using namespace Qt::StringLiterals;

namespace drellow::cli {

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += u"\\\""_s; break;
        case u'\\': out += u"\\\\"_s; break;
        case u'\n': out += u"\\n"_s; break;
        case u'\r': out += u"\\r"_s; break;
        case u'\t': out += u"\\t"_s; break;
        default:
            if (c.unicode() < 0x20)
                out += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString jsonStringArray(const QStringList &items)
{
    JsonArray array;
    for (const QString &item : items)
        array.add(jsonString(item));
    return array.text();
}

// Only the key is encoded here, so a text value must go through jsonString first. A repeated key
// is appended again, not replaced.
JsonObject &JsonObject::add(const QString &key, const QString &encodedValue)
{
    parts_.append(jsonString(key) + u':' + encodedValue);
    return *this;
}

} // namespace drellow::cli
