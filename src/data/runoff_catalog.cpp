/*
 * Turns configuration files of "key=value" lines into lists and editor rows and back again. A
 * configuration name becomes a path, loadRunoffConfig reduces that file to one line per known key,
 * and the caller holds those lines as its catalog. runoffEditorRows reads them through
 * parseRunoffConfig, and runoffConfigLinesFromRows goes the other way through runoffConfigLines.
 * Nothing is shared between calls but the constant key list, whose positions tie the parser and
 * the writer together.
 */
#include "data/runoff_catalog.h"

#include <utility>

#include <QSet>

#include <QDir>
#include <QFileInfo>

#include "core/input_limits.h"
#include "core/keyfile.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/program_folder.h"

using namespace Qt::StringLiterals;

namespace drellow {

QString runoffConfigFolderName() { return u"汇水面种类和径流系数"_s; }
QString defaultRunoffConfigName() { return u"默认"_s; }

const QStringList &runoffConfigKeys()
{
    // The five per-kind keys take indices 0 to 4, the attribute keys start at 5 and the
    // default-kinds key comes last. Parser and writer address that last key as 11, which holds
    // only while runoffAttributeKeys() has six entries.
    static const QStringList keys = QStringList{
        u"汇水面种类"_s, u"雨量径流系数参考范围"_s, u"雨量径流系数默认值"_s,
        u"流量径流系数参考范围"_s, u"流量径流系数默认值"_s,
    } + runoffAttributeKeys() + QStringList{u"默认汇水面种类"_s};
    return keys;
}

static QString withTrailingSlash(const QString &folder)
{
    // An empty folder stays empty: adding a slash would turn a relative path into one from the
    // root. A backslash ending counts as a separator too.
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

QString runoffConfigFolder(const QString &programFolder)
{
    return withTrailingSlash(programFolder) + runoffConfigFolderName() + u'/';
}

QString runoffConfigPath(const QString &programFolder, const QString &configName)
{
    // An installed program reads the user's edited copy first.
    return programFilePath(programFolder, runoffConfigFolderName() + u'/' + configName + u".txt"_s,
                           ProgramFileUse::Read);
}

QString runoffConfigSavePath(const QString &programFolder, const QString &configName)
{
    // Asks for the path to write, where runoffConfigPath asks for the one to read, so the two may
    // differ for the same name.
    return programFilePath(programFolder, runoffConfigFolderName() + u'/' + configName + u".txt"_s,
                           ProgramFileUse::Write);
}

QStringList listRunoffConfigs(const QString &programFolder)
{
    // The configurations of the program folder and, for an installed program, those the user saved.
    QStringList folders = {runoffConfigFolder(programFolder)};
    const QString userFolder = runoffConfigFolder(writableProgramFolder(programFolder));
    // Canonical paths show whether two spellings mean the same folder, which would otherwise be
    // listed twice. They are empty for folders that do not exist, so two missing folders count as
    // one.
    if (QFileInfo(userFolder).canonicalFilePath() != QFileInfo(folders.first()).canonicalFilePath())
        folders.append(userFolder);
    QStringList fileNames;
    for (const QString &path : folders) {
        // Name filters match without regard to letter case, as on the systems the catalogs come from.
        fileNames += QDir(path).entryList({u"*.txt"_s}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Each folder's listing comes sorted, but two joined listings do not, so they are sorted again
    // as a whole. Names present in both folders are then dropped.
    if (folders.size() > 1) {
        fileNames.sort();
        fileNames.removeDuplicates();
    }
    QStringList names = {defaultRunoffConfigName()};
    for (const QString &fileName : fileNames) {
        const QString name = fileName.chopped(4);   // ".txt" in any letter case
        // The default name already heads the list, so a file of that name is passed over. The
        // second test also catches names that differ only in the case of their extension, such as
        // "a.txt" and "a.TXT".
        if (trimText(name) == defaultRunoffConfigName() || names.contains(name))
            continue;
        names.append(name);
    }
    return names;
}

// The first line of every configuration key, in the file's order: the only lines keyValue
// ever reads. The rest of a file is not kept, so a large one never stands in memory as lines.
static QStringList configurationLines(QStringView text)
{
    const QStringList &keys = runoffConfigKeys();
    QList<bool> found(keys.size(), false);
    QStringList lines;
    // A key must match up to the first "=" apart from letter case, with no trimming. Once a key is
    // found its later lines are dropped, so the result has at most twelve lines, however long the
    // text.
    forEachTextLine(text, [&](QStringView line) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return;
        const QStringView key = line.first(eq);
        for (qsizetype k = 0; k < keys.size(); ++k) {
            if (!found[k] && key.compare(keys[k], Qt::CaseInsensitive) == 0) {
                found[k] = true;
                // The copy is needed because the view points into text that the caller gives up as
                // soon as this function returns.
                lines.append(line.toString());
                return;
            }
        }
    });
    return lines;
}

Status loadRunoffConfig(const QString &path, QStringList &catalog)
{
    // Tested before reading so that a missing file gets its own code, which callers may treat
    // differently from an unreadable one.
    if (!QFileInfo::exists(path))
        return Status::failure(ErrorCode::FileMissing, u"没有发现汇水面种类和径流系数配置文件：%1"_s.arg(path));
    TextContent content;
    QString error;
    if (!readTextContent(path, content, &error))
        return Status::failure(ErrorCode::FileUnreadable, error);
    // The exchange moves the text into a temporary that lives until the end of this statement, so
    // the whole file is released before the lists are checked.
    const QStringList lines = configurationLines(std::exchange(content.text, {}));
    // The kinds and the kinds every new zone starts with; the other lists follow the kinds.
    for (const QString &key : {runoffConfigKeys().first(), runoffConfigKeys().last()}) {
        // Exactly limits::MaxCatalogEntries items pass; one more is refused.
        if (splitStrict(keyValue(lines, key), limits::MaxCatalogEntries).size() > limits::MaxCatalogEntries) {
            return Status::failure(ErrorCode::BadContent,
                                   u"汇水面种类和径流系数配置文件“%1”中的“%2”多于%3项，无法使用。"_s
                                       .arg(path, key).arg(limits::MaxCatalogEntries));
        }
    }
    // Assigned only after every check, so a failure leaves the caller's catalog as it was.
    catalog = lines;
    return {};
}

QString alignedItem(const QStringList &list, qsizetype index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

static QStringList nonEmpty(const QStringList &items)
{
    QStringList names;
    for (const QString &item : items) {
        if (!item.isEmpty())
            names.append(item);
    }
    return names;
}

RunoffConfig parseRunoffConfig(const QStringList &lines)
{
    const QStringList &keys = runoffConfigKeys();
    RunoffConfig config;
    config.kinds = splitStrict(keyValue(lines, keys[0]));
    config.rainfallRanges = splitStrict(keyValue(lines, keys[1]));
    config.rainfallDefaults = splitStrict(keyValue(lines, keys[2]));
    config.flowRanges = splitStrict(keyValue(lines, keys[3]));
    config.flowDefaults = splitStrict(keyValue(lines, keys[4]));
    // One list is added per attribute key even when its line is absent, so position a in
    // attributes always belongs to attribute a.
    for (const QString &key : runoffAttributeKeys())
        config.attributes.append(nonEmpty(splitStrict(keyValue(lines, key))));
    config.defaultKinds = splitStrict(keyValue(lines, keys[11]));
    return config;
}

static QString attributeValue(const QStringList &names)
{
    QString value;
    for (const QString &name : names) {
        // The "|" follows each name instead of standing between names: plain names a and b give
        // "a|b|", and no names give an empty value.
        if (!name.isEmpty())
            value += joinStrict({name}) + u'|';
    }
    return value;
}

QStringList runoffConfigLines(const RunoffConfig &config)
{
    const QStringList &keys = runoffConfigKeys();
    QStringList lines;
    const auto line = [&](int index, const QString &value) { lines.append(keys[index] + u'=' + value); };
    line(0, joinStrict(config.kinds));
    line(1, joinStrict(config.rainfallRanges));
    line(2, joinStrict(config.rainfallDefaults));
    line(3, joinStrict(config.flowRanges));
    line(4, joinStrict(config.flowDefaults));
    // value(a) gives an empty list when attributes is shorter than six, so all twelve lines are
    // written even for a default-constructed config.
    for (int a = 0; a < 6; ++a)
        line(5 + a, attributeValue(config.attributes.value(a)));
    line(11, joinStrict(config.defaultKinds));
    return lines;
}

QString runoffAddByDefaultText() { return u"是"_s; }

QList<QStringList> runoffEditorRows(const QStringList &catalogLines)
{
    const RunoffConfig config = parseRunoffConfig(catalogLines);
    const QStringList &attributeNames = runoffAttributeKeys();
    // Membership by hash: a catalog file may list many kinds, and a scan per kind is quadratic.
    QList<QSet<QString>> attributeSets;
    for (qsizetype a = 0; a < attributeNames.size(); ++a) {
        const QStringList names = config.attributes.value(a);
        attributeSets.append(QSet<QString>(names.begin(), names.end()));
    }
    const QSet<QString> defaultKinds(config.defaultKinds.begin(), config.defaultKinds.end());
    QList<QStringList> rows;
    rows.reserve(config.kinds.size());
    for (qsizetype i = 0; i < config.kinds.size(); ++i) {
        const QString &kind = config.kinds.at(i);
        QStringList attributes;
        // Looping over the attribute names, not the file's lists, gives the cell its fixed order.
        for (qsizetype a = 0; a < attributeNames.size(); ++a)
            if (attributeSets.at(a).contains(kind))
                attributes.append(attributeNames.at(a));
        // The cells must follow the order of RunoffEditorColumn, because runoffConfigLinesFromRows
        // reads them back by those indices. A per-kind list shorter than kinds leaves its cell
        // empty.
        rows.append({kind, alignedItem(config.rainfallRanges, i), alignedItem(config.rainfallDefaults, i),
                     alignedItem(config.flowRanges, i), alignedItem(config.flowDefaults, i),
                     attributes.join(u'|'),
                     defaultKinds.contains(kind) ? runoffAddByDefaultText() : QString()});
    }
    return rows;
}

QStringList runoffConfigLinesFromRows(const QList<QStringList> &rows)
{
    RunoffConfig config;
    const QStringList &attributeNames = runoffAttributeKeys();
    // The lists are created up front because the loop below reaches them by index.
    config.attributes.resize(attributeNames.size());
    for (const QStringList &row : rows) {
        const QString kind = row.value(RunoffEditorKind);
        // Each row adds one item to all five lists, even when cells are empty or absent (value()
        // then gives empty text). Skipping one would shift the values of every later kind.
        config.kinds.append(kind);
        config.rainfallRanges.append(row.value(RunoffEditorRainfallRange));
        config.rainfallDefaults.append(row.value(RunoffEditorRainfallDefault));
        config.flowRanges.append(row.value(RunoffEditorFlowRange));
        config.flowDefaults.append(row.value(RunoffEditorFlowDefault));
        const QStringList attributeList = splitStrict(row.value(RunoffEditorAttributes));
        // As a set, an attribute repeated within the cell still lists the kind only once.
        const QSet<QString> attributes(attributeList.begin(), attributeList.end());
        for (qsizetype a = 0; a < attributeNames.size(); ++a)
            if (attributes.contains(attributeNames.at(a)))
                config.attributes[a].append(kind);
        if (row.value(RunoffEditorAddByDefault) == runoffAddByDefaultText())
            config.defaultKinds.append(kind);
    }
    return runoffConfigLines(config);
}

static qsizetype extensionDot(const QString &typedName)
{
    return typedName.lastIndexOf(u'.');
}

QString runoffConfigNameFromTyped(const QString &typedName)
{
    // Only the last dot counts: "a.b.txt" gives "a.b", and ".txt" gives an empty name.
    const qsizetype dot = extensionDot(typedName);
    return dot < 0 ? typedName : typedName.left(dot);
}

bool isUsableRunoffConfigName(const QString &typedName)
{
    static const QString refused = u"\\/:*?\"<>|"_s;
    // The whole typed text is checked, extension included. Codes below 32 are control characters.
    for (const QChar ch : typedName)
        if (ch.unicode() < 32 || refused.contains(ch))
            return false;
    // Blank and dot names are judged after the extension is cut, since that is the part used for
    // the path. Typing "..." leaves "..", which is refused, and "." leaves nothing, which is
    // refused as well.
    const QString name = trimText(runoffConfigNameFromTyped(typedName));
    return !name.isEmpty() && name != u"."_s && name != u".."_s;
}

QString runoffConfigPathFromTyped(const QString &programFolder, const QString &typedName)
{
    return runoffConfigPath(programFolder, runoffConfigNameFromTyped(typedName));
}

bool kindHasAttribute(const QStringList &catalogLines, QStringView attributeKey, const QString &kind)
{
    // The attribute values end in "|", which splits into a final empty item. Without the first
    // test an empty kind would match that item.
    return !kind.isEmpty() && splitStrict(keyValue(catalogLines, attributeKey)).contains(kind);
}

} // namespace drellow
