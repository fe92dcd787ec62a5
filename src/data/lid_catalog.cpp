/*
 * Loads the LID facility catalog as plain lines and derives menu entries, tag lookups and editor
 * rows from them on demand. Nothing is cached between calls: a tag is a position in the list, so
 * lidFacilityForTag must get the same lines that lidMenuEntries or lidTagForName worked on. Menu
 * and lookups cut a line at the pipes as it stands, while the editor goes through the strict pipe
 * list in both directions. Comment and blank lines do not reach the editor rows, so
 * lidCatalogLines cannot give them back.
 */
#include "data/lid_catalog.h"

#include <algorithm>

#include <QFileInfo>

#include "core/input_limits.h"
#include "core/numbers.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/program_folder.h"

using namespace Qt::StringLiterals;

namespace drellow {

QString lidCatalogFileName() { return u"LID设施定义.txt"_s; }

QString lidCatalogPath(const QString &programFolder)
{
    // An installed program reads the user's edited copy first.
    return programFilePath(programFolder, lidCatalogFileName(), ProgramFileUse::Read);
}

QString lidCatalogSavePath(const QString &programFolder)
{
    return programFilePath(programFolder, lidCatalogFileName(), ProgramFileUse::Write);
}

Status loadLidCatalog(const QString &path, QStringList &catalog)
{
    // Emptied before the first check, so a failed load does not leave the entries of an earlier
    // catalog behind.
    catalog.clear();
    if (!QFileInfo::exists(path))
        return Status::failure(ErrorCode::FileMissing, u"没有发现LID设施定义文件：%1"_s.arg(path));
    TextLines text;
    QString error;
    if (!readTextFile(path, text, &error))
        return Status::failure(ErrorCode::FileUnreadable, error);
    // Comment and blank lines do not count toward the limit, though they stay in the catalog
    // because tags count them.
    const auto facilities = std::count_if(text.lines.cbegin(), text.lines.cend(),
                                          [](const QString &line) { return !isLidCommentOrBlank(line); });
    if (facilities > limits::MaxCatalogEntries) {
        return Status::failure(ErrorCode::BadContent, u"LID设施定义文件“%1”中的设施多于%2种，无法使用。"_s
                                                          .arg(path).arg(limits::MaxCatalogEntries));
    }
    catalog = text.lines;
    return {};
}

bool isLidCommentOrBlank(const QString &line)
{
    const QString trimmed = trimText(line);
    return trimmed.isEmpty() || trimmed.startsWith(u"//"_s);
}

LidFacility lidFacilityFromLine(const QString &line)
{
    // The first four fields only: a line of millions of '|' would otherwise become as many texts.
    QString fields[4];
    int count = 0;
    for (const QStringView field : QStringView(line).tokenize(u'|')) {
        // Tested before the write below, which keeps the index within the four fields.
        if (count == 4)
            break;
        fields[count++] = field.toString();
    }
    return {fields[0], fields[1], fields[2], fields[3]};
}

std::optional<LidFacility> lidFacilityForTag(const QStringList &catalog, int tag)
{
    if (tag == LidDefaultTag)
        return LidFacility{u"LID设施"_s, u"0"_s, u"0"_s, u"0"_s};
    // Widened before the subtraction, so a tag near the lower end of int cannot overflow. Tag 102
    // gives index 2, the third line of the file.
    const qsizetype index = qsizetype(tag) - LidTagOffset;
    if (tag == LidNoneTag || index < 0 || index >= catalog.size())
        return std::nullopt;
    return lidFacilityFromLine(catalog.at(index));
}

QList<LidMenuEntry> lidMenuEntries(const QStringList &catalog)
{
    QList<LidMenuEntry> entries;
    for (qsizetype k = 0; k < catalog.size(); ++k) {
        if (isLidCommentOrBlank(catalog.at(k)))
            continue;
        LidMenuEntry entry;
        // k also counts the skipped lines: with one comment line at the top, the first facility
        // gets tag 101.
        entry.tag = int(k) + LidTagOffset;
        entry.facility = lidFacilityFromLine(catalog.at(k));
        entry.caption = entry.facility.name + u"   污染物去除率%:"_s + trimText(entry.facility.ssRange);
        entry.hint = formatMessage(
            u"名称：%s\r\n默认孔隙率%%：%s%%\r\n默认污染物去除率%%（以SS计）：%s%%\r\n污染物去除率取值参考范围：%s",
            {entry.facility.name, entry.facility.porosity, entry.facility.ssRemoval, entry.facility.ssRange});
        entries.append(entry);
    }
    return entries;
}

int lidTagForName(const QStringList &catalog, const QString &name)
{
    for (qsizetype k = 0; k < catalog.size(); ++k) {
        if (isLidCommentOrBlank(catalog.at(k)))
            continue;
        // Only the catalog's name is trimmed, so a name passed with blanks around it finds
        // nothing. Letter case must match too.
        if (trimText(lidFacilityFromLine(catalog.at(k)).name) == name)
            return int(k) + LidTagOffset;
    }
    return -1;
}

QList<QStringList> lidEditorRows(const QStringList &catalog)
{
    QList<QStringList> rows;
    for (const QString &line : catalog) {
        if (isLidCommentOrBlank(line))
            continue;
        QStringList fields = splitStrict(trimText(line), 4);
        fields.resize(4);
        rows.append(fields);
    }
    return rows;
}

QStringList lidCatalogLines(const QList<QStringList> &rows)
{
    QStringList lines;
    // Each row is taken by value, so the resize pads or cuts a copy and the caller's rows keep
    // their length.
    for (QStringList fields : rows) {
        fields.resize(4);
        lines.append(joinStrict(fields));
    }
    return lines;
}

} // namespace drellow
