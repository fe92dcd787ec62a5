#include "data/options.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/input_limits.h"
#include "core/numbers.h"
#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

const QString &sectionName()
{
    static const QString name = u"OPTION"_s;
    return name;
}
const QString &showFlowKey()
{
    static const QString key = u"显示流量径流系数"_s;
    return key;
}
const QString &autoRelateKey()
{
    static const QString key = u"自动关联添加"_s;
    return key;
}

const QString &alsoPdfKey()
{
    static const QString key = u"同时输出PDF"_s;
    return key;
}

QStringList decodeIniBytes(const QByteArray &bytes);

// Options files we write are UTF-8; one written by an older program in the legacy code page
// (GBK) is still read correctly. Nothing (and false) when the file exists but cannot be read
// or is refused (not a regular file, larger than the text-file limit).
bool readIniLines(const QString &path, QStringList &lines, QString *error = nullptr)
{
    lines.clear();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    QByteArray bytes;
    if (!readWholeFile(path, limits::MaxTextFileBytes, bytes, error))
        return false;
    lines = decodeIniBytes(bytes);
    return true;
}

// The lines of an options file whatever its encoding.
QStringList decodeIniBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return decodeTextLines(bytes).lines;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    return decodeTextLines(bytes).lines;
}

bool isSectionLine(const QString &trimmed) { return trimmed.startsWith(u'[') && trimmed.endsWith(u']'); }

QString sectionOf(const QString &trimmed) { return trimmed.mid(1, trimmed.size() - 2).trimmed(); }

// Value of key in the section, compared without regard to letter case as INI readers do.
std::optional<QString> iniValue(const QStringList &lines, const QString &section, const QString &key)
{
    bool inSection = false;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (isSectionLine(trimmed)) {
            inSection = sectionOf(trimmed).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq > 0 && trimmed.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return trimmed.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

bool readBool(const QStringList &lines, const QString &key, bool fallback)
{
    const std::optional<QString> value = iniValue(lines, sectionName(), key);
    if (!value)
        return fallback;
    if (const std::optional<qint64> number = parseInteger(*value))
        return *number != 0;
    if (value->compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (value->compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

// Sets key=value inside section: replaces the first existing line of that key in the section,
// appends it at the section's end, or adds the section at the end of the file.
void setIniValue(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (isSectionLine(trimmed)) {
            if (sectionStart >= 0) {
                sectionEnd = i;
                break;
            }
            if (sectionOf(trimmed).compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = i;
            continue;
        }
        if (sectionStart < 0)
            continue;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq > 0 && trimmed.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = key + u'=' + value;
            return;
        }
    }
    if (sectionStart < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(key + u'=' + value);
        return;
    }
    if (sectionEnd < 0)
        sectionEnd = lines.size();
    // Keep a blank separator line before the next section.
    qsizetype insertAt = sectionEnd;
    while (insertAt > sectionStart + 1 && lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    lines.insert(insertAt, key + u'=' + value);
}

} // namespace

QString userFolderPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(u"korvanta/Drellow"_s) + u'/';
}

bool ensureUserFolder(const QString &folder, QString *error)
{
    if (QDir().mkpath(folder))
        return true;
    if (error)
        *error = u"无法创建用户文件夹“%1”。"_s.arg(folder);
    return false;
}

QString optionsFilePath(const QString &userFolder)
{
    return QDir(userFolder).filePath(u"options.ini"_s);
}

namespace {

using OptionValues = QList<std::pair<QString, bool>>;

Options optionsFromLines(const QStringList &lines)
{
    Options options;
    options.showFlowCoefficient = readBool(lines, showFlowKey(), true);
    options.autoRelateAddLid = readBool(lines, autoRelateKey(), true);
    return options;
}

OptionValues optionValues(const Options &options)
{
    return {{showFlowKey(), options.showFlowCoefficient}, {autoRelateKey(), options.autoRelateAddLid}};
}

// The file's text with the keys set in section "OPTION", every line ended by CR LF.
QString iniText(QStringList lines, const OptionValues &values)
{
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const auto &[key, on] : values)
        setIniValue(lines, sectionName(), key, on ? u"1"_s : u"0"_s);
    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + u"\r\n"_s;
    return text;
}

// Sets the keys in section "OPTION" of the file, keeping everything else. A file that exists
// but cannot be read is not replaced by one with only these keys.
bool saveOptionValues(const QString &path, const OptionValues &values, QString *error)
{
    QStringList lines;
    QString reason;
    if (!readIniLines(path, lines, &reason)) {
        if (error)
            *error = u"无法保存选项文件“%1”：%2"_s.arg(path, reason);
        return false;
    }
    QSaveFile file(path);
    const QByteArray bytes = iniText(lines, values).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = u"无法保存选项文件“%1”：%2"_s.arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

Options loadOptions(const QString &path)
{
    QStringList lines;
    readIniLines(path, lines);   // unreadable: the defaults
    return optionsFromLines(lines);
}

Options parseOptions(const QByteArray &bytes)
{
    return optionsFromLines(decodeIniBytes(bytes));
}

QByteArray optionsFileBytes(const QByteArray &oldBytes, const Options &options)
{
    return iniText(decodeIniBytes(oldBytes), optionValues(options)).toUtf8();
}

bool saveOptions(const QString &path, const Options &options, QString *error)
{
    return saveOptionValues(path, optionValues(options), error);
}

bool loadAlsoWritePdf(const QString &path)
{
    QStringList lines;
    readIniLines(path, lines);   // unreadable: off
    return readBool(lines, alsoPdfKey(), false);
}

bool saveAlsoWritePdf(const QString &path, bool on, QString *error)
{
    return saveOptionValues(path, {{alsoPdfKey(), on}}, error);
}

} // namespace drellow
