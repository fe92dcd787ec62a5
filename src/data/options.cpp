/*
 * Reads and writes the user's options file, an INI text in which the program options, the PDF
 * switch, the window geometry and the last folder share one path but use separate sections or
 * keys. Loading goes through readIniLines and iniValue, and falls back to defaults when the file
 * or a value is unusable. Saving reads the file again, changes its own keys with setIniValue and
 * writes the whole text back, so the other sections and unknown lines survive. isReachable and
 * fittedToScreens work on a loaded geometry alone and touch no file.
 */
#include "data/options.h"

#include <algorithm>

#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/input_limits.h"
#include "core/numbers.h"
#include "core/output_file.h"
#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// Section and key names come from functions like this one, so readers and writers share a single
// spelling. Each string is built on the first call.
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
    // A missing file is a success with no lines, which lets a first save create it. exists()
    // follows links and is false for a dangling one, so the link test sends that case on to the
    // read instead of treating it as a missing file.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    QByteArray bytes;
    if (!readWholeFile(path, limits::MaxTextFileBytes, bytes, error))
        return false;
    // Every line is a string of its own: a file of empty lines is refused before it is split.
    if (bytes.count('\n') > limits::MaxTextFileLines || bytes.count('\r') > limits::MaxTextFileLines) {
        if (error)
            *error = u"文件“%1”超过%2行，不予读取。"_s.arg(path).arg(limits::MaxTextFileLines);
        return false;
    }
    lines = decodeIniBytes(bytes);
    return true;
}

// The lines of an options file whatever its encoding.
QStringList decodeIniBytes(const QByteArray &bytes)
{
    // A byte-order mark (UTF-8, or UTF-16 in either byte order) settles the encoding before the
    // UTF-8 trial below.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return decodeTextLines(bytes).lines;
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of holding it
    // back for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when the result is converted to QString, so hasError() means something
    // only after this line.
    const QString text = utf8.decode(bytes);
    // CR LF stands first in the pattern so that it counts as one line break, not two. A file that
    // ends with a line break yields an empty last line, which iniText removes again.
    if (!utf8.hasError())
        return text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    return decodeTextLines(bytes).lines;
}

// One character cannot be both brackets, so a section line has at least two and sectionOf never
// asks for a negative length. "[]" is a section with an empty name.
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
        // eq > 0 rules out lines without "=" and lines with nothing before it. The cut is at the
        // first "=", so a value may itself contain that sign. The first match wins.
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
    // Any number other than 0 is on. A text such as "yes" is neither a number nor true or false
    // and ends at the fallback.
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
            // The next header of whatever name ends the section; a later section with the same
            // name is not searched.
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
            // Replaced in place, so the order of the lines stays, and the key takes the spelling
            // passed in.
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
    // With "[OPTION]", "a=1", "" and "[WINDOW]", sectionEnd is 3 and insertAt moves back to 2,
    // before the blank line. The bound keeps the new line below its own header when the section
    // holds nothing but blanks.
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
    // The path ends with a slash, so a file name can be appended directly.
    return QDir(base).filePath(u"korvanta/Drellow"_s) + u'/';
}

bool ensureUserFolder(const QString &folder, QString *error)
{
    // mkpath creates missing parent folders too and also succeeds when the folder is already
    // there.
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
using IniValues = QList<std::pair<QString, QString>>;

Options optionsFromLines(const QStringList &lines)
{
    Options options;
    // Both options are on by default, so an empty list of lines, as from a missing file, gives the
    // same result as a default file.
    options.showFlowCoefficient = readBool(lines, showFlowKey(), true);
    options.autoRelateAddLid = readBool(lines, autoRelateKey(), true);
    return options;
}

OptionValues optionValues(const Options &options)
{
    return {{showFlowKey(), options.showFlowCoefficient}, {autoRelateKey(), options.autoRelateAddLid}};
}

// The file's text with the keys set in the section, every line ended by CR LF.
QString iniText(QStringList lines, const QString &section, const IniValues &values)
{
    // Splitting a text that ends with CR LF leaves an empty last line. Kept, it would be written
    // with a CR LF of its own, and the file would grow by one blank line at every save.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const auto &[key, value] : values)
        setIniValue(lines, section, key, value);
    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + u"\r\n"_s;
    return text;
}

IniValues asIniValues(const OptionValues &values)
{
    IniValues strings;
    for (const auto &[key, on] : values)
        strings.append({key, on ? u"1"_s : u"0"_s});
    return strings;
}

QString iniText(const QStringList &lines, const OptionValues &values)
{
    return iniText(lines, sectionName(), asIniValues(values));
}

// Sets the keys in the section of the file, keeping everything else. A file that exists but
// cannot be read is not replaced by one with only these keys.
bool saveIniValues(const QString &path, const QString &section, const IniValues &values, QString *error)
{
    // The file is read afresh for each save, so keys written since an earlier load are kept.
    QStringList lines;
    QString reason;
    if (!readIniLines(path, lines, &reason)) {
        if (error)
            *error = u"无法保存选项文件“%1”：%2"_s.arg(path, reason);
        return false;
    }
    return writeOutputFile(path, iniText(lines, section, values).toUtf8(), error, {}, u"无法保存选项文件"_s);
}

bool saveOptionValues(const QString &path, const OptionValues &values, QString *error)
{
    return saveIniValues(path, sectionName(), asIniValues(values), error);
}

const QString &windowSection()
{
    static const QString name = u"WINDOW"_s;
    return name;
}

QString joinNumbers(const QList<int> &numbers)
{
    QStringList texts;
    for (const int n : numbers)
        texts << QString::number(n);
    return texts.join(u',');
}

QList<int> splitNumbers(const std::optional<QString> &text)
{
    QList<int> numbers;
    // Splitting an empty text would give one empty item. joinNumbers writes an empty list as an
    // empty text, and this reads it back as an empty list.
    if (!text || text->isEmpty())
        return numbers;
    for (const QString &item : text->split(u',')) {
        const std::optional<qint64> n = parseInteger(item.trimmed());
        // One bad item drops the whole list: without it, the sizes after it would move to the
        // wrong pane. The range also makes the conversion to int exact.
        if (!n || *n < 0 || *n > 100000)
            return {};
        numbers << int(*n);
    }
    return numbers;
}

std::optional<int> windowNumber(const QStringList &lines, const QString &key)
{
    const std::optional<QString> text = iniValue(lines, windowSection(), key);
    if (!text)
        return std::nullopt;
    const std::optional<qint64> n = parseInteger(*text);
    // Negative numbers are allowed, since a screen left of or above the main one has negative
    // coordinates.
    if (!n || *n < -100000 || *n > 100000)
        return std::nullopt;
    return int(*n);
}

} // namespace

std::optional<WindowGeometry> loadWindowGeometry(const QString &path)
{
    QStringList lines;
    if (!readIniLines(path, lines))
        return std::nullopt;
    const auto left = windowNumber(lines, u"Left"_s), top = windowNumber(lines, u"Top"_s);
    const auto width = windowNumber(lines, u"Width"_s), height = windowNumber(lines, u"Height"_s);
    // Position and size are needed together; a missing file fails here as well, because it gives
    // no lines. The values read below are optional and become 0 or an empty list.
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    WindowGeometry geometry;
    geometry.normal = QRect(*left, *top, *width, *height);
    geometry.maximized = windowNumber(lines, u"Maximized"_s).value_or(0) != 0;
    geometry.splitter = splitNumbers(iniValue(lines, windowSection(), u"Splitter"_s));
    geometry.zonePanelHeight = std::max(0, windowNumber(lines, u"ZonePanelHeight"_s).value_or(0));
    geometry.zoneSplitter = splitNumbers(iniValue(lines, windowSection(), u"ZoneSplitter"_s));
    return geometry;
}

bool saveWindowGeometry(const QString &path, const WindowGeometry &geometry, QString *error)
{
    const QRect &r = geometry.normal;
    // Width and height are stored rather than the right and bottom edges, matching the QRect built
    // in loadWindowGeometry.
    return saveIniValues(path, windowSection(),
                         {{u"Left"_s, QString::number(r.left())},
                          {u"Top"_s, QString::number(r.top())},
                          {u"Width"_s, QString::number(r.width())},
                          {u"Height"_s, QString::number(r.height())},
                          {u"Maximized"_s, geometry.maximized ? u"1"_s : u"0"_s},
                          {u"Splitter"_s, joinNumbers(geometry.splitter)},
                          {u"ZonePanelHeight"_s, QString::number(geometry.zonePanelHeight)},
                          {u"ZoneSplitter"_s, joinNumbers(geometry.zoneSplitter)}},
                         error);
}

bool isReachable(const QRect &rect, const QList<QRect> &screens)
{
    // The title strip: wide as the window, 30 pixels tall; 40 x 20 of it must be on a screen.
    const QRect title(rect.left(), rect.top(), rect.width(), 30);
    for (const QRect &screen : screens) {
        const QRect shared = title.intersected(screen);
        // Each screen is judged by itself; parts on two screens are not added up. On a screen
        // starting at 0, a window with top -10 shows 20 pixels of the strip and passes, while top
        // -15 leaves 15 and fails.
        if (shared.width() >= 40 && shared.height() >= 20)
            return true;
    }
    return false;
}

namespace {

// Sizes that together take at most total, scaled down in proportion when they take more.
QList<int> sizesWithin(const QList<int> &sizes, int total)
{
    qint64 sum = 0;
    for (const int size : sizes)
        sum += size;
    if (sum <= total)
        return sizes;
    QList<int> scaled;
    // Sizes 300 and 500 in a total of 400 become 150 and 250. The division rounds down, so the
    // scaled sizes cannot exceed the total, and the product is formed in 64 bits because two large
    // ints could overflow.
    for (const int size : sizes)
        scaled << int(qint64(size) * std::max(total, 0) / sum);
    return scaled;
}

} // namespace

WindowGeometry fittedToScreens(const WindowGeometry &geometry, const QList<QRect> &screens)
{
    // Without this return, the starting size of 1 x 1 below would become the limit and shrink the
    // window to it.
    if (screens.isEmpty())
        return geometry;
    int width = 1, height = 1;
    // The largest width and the largest height may come from different screens: 1920 x 1080 and
    // 1080 x 1920 allow 1920 x 1920.
    for (const QRect &screen : screens) {
        width = std::max(width, screen.width());
        height = std::max(height, screen.height());
    }
    WindowGeometry fitted = geometry;
    // The top left corner stays where it was; only the size is limited. This comes first because
    // the splitter and panel limits below use the fitted size.
    fitted.normal.setSize(geometry.normal.size().boundedTo(QSize(width, height)));
    fitted.splitter = sizesWithin(geometry.splitter, fitted.normal.width());
    fitted.zonePanelHeight = std::min(geometry.zonePanelHeight, fitted.normal.height());
    // A height of 0 is what loading gives when none was stored; the window's height then limits
    // the zone splitter.
    const int panelHeight = fitted.zonePanelHeight > 0 ? fitted.zonePanelHeight : fitted.normal.height();
    fitted.zoneSplitter = sizesWithin(geometry.zoneSplitter, panelHeight);
    return fitted;
}

Options loadOptions(const QString &path)
{
    QStringList lines;
    // The result can be ignored because readIniLines empties the list first and fills it only on
    // success.
    readIniLines(path, lines);   // unreadable: the defaults
    return optionsFromLines(lines);
}

Options parseOptions(const QByteArray &bytes)
{
    return optionsFromLines(decodeIniBytes(bytes));
}

// Builds the text that saveOptions would write, but from bytes in memory, so the caller decides
// where it goes.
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
    // This key lies in the same section as the options but is not part of Options, so saveOptions
    // leaves its line alone.
    return readBool(lines, alsoPdfKey(), false);
}

bool saveAlsoWritePdf(const QString &path, bool on, QString *error)
{
    return saveOptionValues(path, {{alsoPdfKey(), on}}, error);
}

namespace {
const QString &foldersSection()
{
    static const QString name = u"FOLDERS"_s;
    return name;
}
const QString &lastFolderKey()
{
    static const QString key = u"LastFolder"_s;
    return key;
}
} // namespace

QString loadLastFolder(const QString &path)
{
    QStringList lines;
    readIniLines(path, lines);   // unreadable: none
    // A missing key and an empty value both come back as an empty text, so callers cannot tell
    // them apart.
    return iniValue(lines, foldersSection(), lastFolderKey()).value_or(QString()).trimmed();
}

bool saveLastFolder(const QString &path, const QString &folder, QString *error)
{
    return saveIniValues(path, foldersSection(), {{lastFolderKey(), folder}}, error);
}

} // namespace drellow
