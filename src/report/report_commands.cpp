/*
 * Builds the report documents (the tables report, the calculation book and the variable list) and
 * finds, extracts or converts the templates and PDFs they need. Both project reports check the
 * size limits, obtain a document, fill its markers and end in one common save step, which can also
 * write a draft for PDF conversion. Filling comes after the last text is appended and before the
 * contents list is built, since each step reads what the one before left in the document.
 * Conversions go through the office program, and its messages are rewritten to show the user's own
 * paths. Failures come back as text in the outcome or through an error pointer.
 */
#include "report/report_commands.h"

#include "core/input_limits.h"
#include "core/temporary_files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <optional>
#include "report/continuous_check_report.h"
#include "report/docx_document.h"
#include "report/docx_package.h"
#include "report/contents_pages.h"
#include "report/docx_toc.h"
#include "report/markers.h"
#include "report/error_message.h"
#include "report/report_pictures.h"
#include "report/office_conversion.h"
#include "report/office_location.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

// Saves the filled document to outPath (unless it is empty) and, when pdfDraftPath is given,
// a copy for conversion to PDF there: its contents as plain entries, so that the converter
// lays out their page numbers (it keeps a contents field as written).
ReportOutcome saveFilled(DocxDocument &document, const QString &outPath, const FillOutcome &fill,
                         const QString &pdfDraftPath)
{
    ReportOutcome outcome;
    QString error;
    // An empty outPath counts as written, so a caller that wants just the PDF draft still gets
    // past the check below.
    outcome.written = outPath.isEmpty() || document.save(outPath, &error);
    // written stays about outPath: a caller removes what it finds there when the command fails.
    bool draftSaved = true;
    // The order matters: unwrapping changes the document in memory, so it happens after outPath is
    // saved and that file keeps its contents fields. A cancelled or failed fill gets no draft.
    if (outcome.written && !pdfDraftPath.isEmpty() && fill.status == FillStatus::Completed) {
        unwrapTablesOfContents(document);
        draftSaved = document.save(pdfDraftPath, &error);
    }
    // Cancellation and a failed fill are reported after the save, so outPath then holds a partly
    // filled document that the caller has to deal with.
    outcome.cancelled = fill.status == FillStatus::Cancelled;
    // A save error takes precedence over a fill error. With a failed draft, written stays true
    // while error is set, so callers need to look at both.
    if (!outcome.written || !draftSaved)
        outcome.error = error;
    else if (fill.status == FillStatus::Failed)
        outcome.error = fill.error;
    return outcome;
}

// A record's section of the tables report: its title, then each item's title and marker.
QString sectionText(qsizetype k, const QString &zoneName)
{
    // Each pair is the printed title and the name of the marker below it. The name has to match
    // one that fillMarkers replaces, because the marker is written here and filled later.
    static const std::pair<const char16_t *, const char16_t *> items[] = {
        {u"表1：下垫面组成及径流系数一览表\r", u"下垫面组成及径流系数一览表"},
        {u"表2：LID设施控制规模计算表\r", u"LID设施控制规模计算表"},
        {u"表3：年径流污染去除率计算表\r", u"年径流污染去除率计算表"},
        {u"表4：计算结果表\r", u"计算结果表"},
        {u"项目占地面积计算过程：\r", u"项目占地面积计算过程"},
        {u"雨量综合径流系数计算过程：\r", u"雨量综合径流系数计算过程"},
        {u"流量综合径流系数计算过程：\r", u"流量综合径流系数计算过程"},
        {u"LID设施对SS综合去除率计算过程：\r", u"LID设施对SS综合去除率计算过程"},
        {u"年径流污染去除率计算过程：\r", u"年径流污染去除率计算过程"},
        {u"单位硬化面积调蓄容积计算过程：\r", u"单位硬化面积调蓄容积计算过程"},
    };
    // The name is the user's text: a marker typed into it must stay text.
    QString text = u"**************** "_s + DocxDocument::literal(zoneName) + u" *****************\r\r"_s;
    // markerText receives the record index k, so the same ten items serve the whole site (k = 0)
    // and each zone (k = 1 and up).
    for (const auto &[title, body] : items) {
        text += QStringView(title);
        text += markerText(QString::fromUtf16(body), int(k)) + u"\r\r"_s;
    }
    return text;
}

ReportOutcome refused(const QString &problem)
{
    ReportOutcome outcome;
    outcome.error = problem;
    return outcome;
}

} // namespace

// Returns an empty string when the project fits. Both project reports call it before creating or
// opening a document, so a refusal leaves outPath untouched.
QString reportSizeProblem(const ProjectModel &project)
{
    if (project.zones.zoneCount() > limits::MaxReportZones)
        return u"工程有%1个汇水分区，超过了报告可列出的%2个汇水分区，无法生成报告。"_s.arg(project.zones.zoneCount())
            .arg(limits::MaxReportZones);
    // Only the zones' own rows are counted, from index 1; record 0, the whole site, is left out. A
    // zone with 5 surfaces and 3 facilities adds 8.
    qint64 rows = 0;
    for (qsizetype z = 1; z <= project.zones.zoneCount(); ++z) {
        const ZoneRecord &record = project.zones.record(z);
        rows += record.runoffRows.size() + record.lidRows.size();
    }
    // A total exactly at the limit is still accepted.
    if (rows <= limits::MaxReportRows)
        return QString();
    return u"工程各汇水分区的汇水面和LID设施共%1行，超过了报告可列出的%2行，无法生成报告。"_s.arg(rows).arg(limits::MaxReportRows);
}

// ---- 计算表格 ------------------------------------------------------------------------------

ReportOutcome writeTablesReport(ProjectModel &project, const QString &outPath, ReportProgress *progress,
                                const QString &pdfDraftPath)
{
    if (const QString problem = reportSizeProblem(project); !problem.isEmpty())
        return refused(problem);
    DocxDocument document = DocxDocument::createEmpty();
    // The text between 【* and *】 is a marker that fillMarkers replaces further down; the other
    // strings are printed as they stand.
    static const QString summary[] = {
        u"**************** 汇总计算 *****************\r\r"_s,
        u"表1：综合雨量径流系数计算表（按建设后下垫面计算）\r"_s,
        u"【*综合雨量径流系数计算表*】\r\r"_s,
        u"表2：设计调蓄容积计算表\r"_s,
        u"【*设计调蓄容积计算表*】\r\r"_s,
        u"表3：汇水分区调蓄容积汇总表\r"_s,
        u"【*汇水分区调蓄容积汇总表*】\r\r"_s,
        u"表4：LID设施及调蓄容积汇总表\r"_s,
        u"【*LID设施及调蓄容积汇总表*】\r\r"_s,
        u"表5：各汇水分区径流控制量表\r"_s,
        u"【*各汇水分区径流控制量表*】\r\r"_s,
        u"图1：年径流总量控制率曲线图\r"_s,
        u"【*控制率曲线图*】\r\r"_s,
        u"图2：各汇水分区达标情况图\r"_s,
        u"【*分区达标图*】\r\r"_s,
    };
    // The sections follow: one for the site, and one per zone unless there is only one.
    QString text;
    for (const QString &part : summary)
        text += part;
    // This section is appended before the fill so that markers in it are replaced in the same pass
    // as the rest.
    if (project.continuousCheckInTables)
        text += continuousCheckSectionText();
    document.appendText(text);
    if (progress)
        progress->step();
    // Stopping here still saves the document, with its markers unfilled, and reports it as
    // cancelled; the status also keeps saveFilled from writing a PDF draft.
    if (progress && progress->cancelled())
        return saveFilled(document, outPath, {FillStatus::Cancelled, QString()}, pdfDraftPath);

    // count() includes the site record at index 0. With one zone it is 2 and the site section
    // alone is written, as the zone would repeat it; with three zones it is 4, giving the site and
    // three zone sections.
    const qsizetype sections = project.zones.count() == 2 ? 1 : project.zones.count();
    for (qsizetype k = 0; k < sections; ++k)
        document.appendText(sectionText(k, project.zones.record(k).name));
    if (progress)
        progress->step();
    // Filling runs once, after the last section is in place, because a marker appended later would
    // stay in the report as text.
    const FillOutcome fill = fillMarkers(document, project, progress);
    return saveFilled(document, outPath, fill, pdfDraftPath);
}

// ---- 计算书 --------------------------------------------------------------------------------

QString singleZoneTemplateWarning(const ProjectModel &project, int book)
{
    // Gives a warning, not a refusal: the text is empty unless template 2 is used with more than
    // one zone, and writeCalcBook does not consult it.
    const qsizetype zones = project.zones.zoneCount();
    if (book != 2 || zones <= 1)
        return {};
    return u"“%1”按单个汇水分区编写，本项目有%2个汇水分区：计算书只给出整个地块的合计结果，"
           u"不列出各汇水分区的计算过程（多分区项目宜用模板一或模板三）。"_s
        .arg(builtinTemplateCaption(2))
        .arg(zones);
}

ReportOutcome writeCalcBook(ProjectModel &project, const QString &templatePath, const QString &outPath,
                            ReportProgress *progress, const QString &pdfDraftPath, ContentsPages pages)
{
    if (const QString problem = reportSizeProblem(project); !problem.isEmpty())
        return refused(problem);
    ReportOutcome outcome;
    // Holds a converted template if one is needed. The folder is deleted when this function
    // returns, so it has to stay in scope while the document is opened from it.
    QTemporaryDir work(temporaryNameTemplate());
    QString error;
    // For .docx and .dotx this is templatePath itself; for the older formats it is a converted
    // copy inside the work folder.
    const auto usable = prepareTemplate(templatePath, work.path(), &error);
    if (!usable) {
        outcome.error = error;
        return outcome;
    }
    auto document = DocxDocument::open(*usable, &error);
    if (!document) {
        outcome.error = hidingFile(error, *usable, templatePath);   // a converted copy is not the user's file
        return outcome;
    }
    const FillOutcome fill = fillMarkers(*document, project, progress);
    // The contents list the headings as filled, so no word processor has to update fields.
    const int contents = fillTablesOfContents(*document);
    QString notice;
    // A copy, because a stop during the layout must turn a completed fill into a cancelled one for
    // saveFilled.
    FillOutcome filled = fill;
    // Page numbers are laid out only if the template has a contents list, the caller asked for
    // them, a Word file is being written and the fill ran to its end. A draft-only call skips
    // this, since the converter numbers the pages of the draft itself.
    if (contents > 0 && pages == ContentsPages::FromLayout && !outPath.isEmpty()
        && fill.status == FillStatus::Completed) {
        fillContentsPageNumbers(*document, progress, &notice);
        // 终止 during the layout stops the report as it stops the filling.
        if (progress && progress->cancelled())
            filled.status = FillStatus::Cancelled;
    }
    ReportOutcome written = saveFilled(*document, outPath, filled, pdfDraftPath);
    // The notice travels beside the error, so a remark about page numbers does not by itself turn
    // the report into a failure.
    written.notice = notice;
    return written;
}

// ---- 变量列表 ------------------------------------------------------------------------------

namespace {

// The markers of what the books say beyond the results: the project's and each zone's.
const QStringList &projectMarkerNames()
{
    static const QStringList names{u"工程名称"_s, u"达标结论"_s, u"分区达标情况表"_s, u"LID设施一览表"_s};
    return names;
}

// These are listed with an "n-" prefix, where n is the zone number, while the project's names are
// listed without one.
const QStringList &zoneMarkerNames()
{
    static const QStringList names{u"达标结论"_s, u"LID设施一览表"_s};
    return names;
}

} // namespace

// The lines are assembled from the same name lists the program exposes elsewhere, such as
// variableNames(), so a new result name shows up here in both its site form and its "n-" form
// without an edit.
QStringList variableListLines()
{
    QStringList lines{
        u"说明：下列变量是替换标记，模板中这些变量将会被程序自动替换成相应的数据；将以doc、dot、docx、dotx结尾的模板文件放到程序目录，程序会自动发现调用。"_s,
        u"n表示第n个汇水分区。"_s,
        QString(),
        u"************整个地块替换标记************"_s,
        u"【*综合雨量径流系数计算表*】"_s,
        u"【*设计调蓄容积计算表*】"_s,
        u"【*汇水分区调蓄容积汇总表*】"_s,
        u"【*LID设施及调蓄容积汇总表*】"_s,
        u"【*各汇水分区径流控制量表*】"_s,
        u"【*项目自评表*】"_s,
        QString(),
    };
    for (const QString &name : variableNames())
        lines.append(u"【*"_s + name + u"*】"_s);
    lines.append(continuousCheckTableMarker());
    lines.append(continuousCheckChartMarker());
    lines.append(pictureMarkers());
    // What the books say of the project as a whole: its name, its verdict, the zones' verdicts
    // and the facilities by name.
    for (const QString &name : projectMarkerNames())
        lines.append(u"【*"_s + name + u"*】"_s);
    lines.append(QString());
    lines.append(QString());
    lines.append(u"************第n个汇水分区替换标记************"_s);
    // The same names as in the site part, now per zone: a name X listed there as 【*X*】 appears
    // here as 【*n-X*】.
    for (const QString &name : variableNames())
        lines.append(u"【*n-"_s + name + u"*】"_s);
    for (const QString &name : zoneMarkerNames())
        lines.append(u"【*n-"_s + name + u"*】"_s);
    return lines;
}

ReportOutcome writeVariableList(const QString &outPath, const QString &pdfDraftPath)
{
    DocxDocument document = DocxDocument::createEmpty();
    for (const QString &line : variableListLines())
        document.appendText(line + u"\r\n"_s);
    return saveFilled(document, outPath, {}, pdfDraftPath);
}

// ---- Templates -----------------------------------------------------------------------------

QString supportedFormatsMessage(const QString &path)
{
    return u"无法使用模版“%1”：支持的模版格式为 .docx、.dotx；.doc、.dot、.wps、.wpt 格式需要安装 LibreOffice 后自动转换。"_s
        .arg(QDir::toNativeSeparators(path));
}


QString builtinTemplateCaption(int book)
{
    switch (book) {
    case 1: return u"模板一[通用、多分区]"_s;
    case 2: return u"模板二[湖南长沙、单分区]"_s;
    case 3: return u"模板三[广东深圳、多分区]"_s;
    default: return QString();
    }
}

// Copies a built-in template out of the program's resources into a temporary file, because the
// template functions work on file paths. On success the file belongs to the caller, who must
// delete it.
std::optional<QString> extractBuiltinTemplate(int book, QString *error)
{
    QFile resource(u":/BOOKCALC"_s + QString::number(book));
    // Constructing the QFile opens nothing, so the range check can come first here and a number
    // outside 1 to 3 never reaches open().
    if (book < 1 || book > 3 || !resource.open(QIODevice::ReadOnly)) {
        setError(error, u"找不到内置模版%1。"_s.arg(book));
        return std::nullopt;
    }
    const QByteArray bytes = resource.readAll();
    QTemporaryFile file(temporaryNameTemplate(u".docx"_s));
    file.setAutoRemove(false);   // the caller reads the template from it, then removes it
    // A short write counts as failure, and flush() brings out errors such as a full disk now,
    // while they can still be reported; at destruction they would be lost.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        setError(error, u"无法写入临时文件：%1"_s.arg(file.errorString()));
        // Automatic removal is off, so a half-written file has to be deleted by hand on this path.
        if (file.isOpen())
            file.remove();
        return std::nullopt;
    }
    return file.fileName();
}

QString hidingFile(QString text, const QString &internalPath, const QString &shown)
{
    // Replacing an empty string would insert the shown path between all characters of the text, so
    // an empty internal path leaves it unchanged.
    if (internalPath.isEmpty())
        return text;
    const QString native = QDir::toNativeSeparators(shown);
    // Messages may spell the path with forward slashes or with the platform's separators, so both
    // spellings are replaced.
    for (const QString &internal : {internalPath, QDir::toNativeSeparators(internalPath)})
        text.replace(internal, native);
    return text;
}

const QStringList &templatePatterns()
{
    static const QStringList patterns{u"*.doc"_s, u"*.dot"_s, u"*.docx"_s, u"*.dotx"_s, u"*.wps"_s, u"*.wpt"_s};
    return patterns;
}

// Searches the folder and its subfolders, hidden files included, and returns full paths in the
// order the iterator meets them, which is not sorted.
QStringList findTemplates(const QString &folder, const QString &pattern)
{
    // The converted wildcard is anchored at both ends, so "*.doc" matches "Book.DOC" but not
    // "Book.docx". findAllTemplates relies on this to list a file once although it tries both
    // patterns.
    const QRegularExpression exact(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    if (folder.isEmpty())
        return found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (exact.match(it.fileName()).hasMatch())
            found.append(it.filePath());
    }
    return found;
}

// Results are grouped by pattern, and the folder tree is walked once for each of them.
QStringList findAllTemplates(const QString &folder)
{
    QStringList all;
    for (const QString &pattern : templatePatterns())
        all += findTemplates(folder, pattern);
    return all;
}

// Blocks until the office program has finished, and returns the path of the file it produced in
// outFolder. On failure the reason is left in error.
std::optional<QString> convertWithOffice(const QString &input, const QString &format, const QString &outFolder,
                                         QString *error)
{
    const QString office = officeProgram();
    if (office.isEmpty()) {
        setError(error, officeMissingMessage());
        return std::nullopt;
    }
    OfficeConversion conversion;
    QString output;
    if (!conversion.start(input, format, outFolder, error) || !conversion.waitForFinished(&output, error))
        return std::nullopt;
    return output;
}

// The search path is tried first, so an installation the user put there wins over the standard
// Windows folders. Callers take an empty result to mean that no office program is available.
QString officeProgram()
{
    for (const QString &name : {u"soffice"_s, u"libreoffice"_s})
        if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty())
            return path;
    return findOfficeIn(windowsOfficeProgramFolders(), u"soffice.exe"_s);
}

namespace {

// The template formats LibreOffice converts to .docx before use.
bool isConvertibleFormat(const QString &path)
{
    // suffix() is the part after the last dot and is compared in lower case, so "book.v2.DOC"
    // counts as "doc".
    static const QStringList convertible{u"doc"_s, u"dot"_s, u"wps"_s, u"wpt"_s};
    return convertible.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

// False has two meanings: the format needs no conversion, or it does but no office program was
// found. prepareTemplate therefore handles .docx and .dotx before asking.
bool templateNeedsConversion(const QString &templatePath)
{
    return isConvertibleFormat(templatePath) && !officeProgram().isEmpty();
}

std::optional<QString> prepareTemplate(const QString &templatePath, const QString &workFolder, QString *error)
{
    const QFileInfo info(templatePath);
    if (!info.exists()) {
        setError(error, u"模版文件“%1”不存在。"_s.arg(QDir::toNativeSeparators(templatePath)));
        return std::nullopt;
    }
    if (!info.isFile()) {
        setError(error, u"模版“%1”不是普通文件。"_s.arg(QDir::toNativeSeparators(templatePath)));
        return std::nullopt;
    }
    const QString suffix = info.suffix().toLower();
    // These are used in place, without a copy, so the returned path is the user's own file and
    // must not be deleted as if it were temporary.
    if (suffix == u"docx" || suffix == u"dotx")
        return templatePath;
    // Reached by unknown formats, by older formats without an office program and by calls that
    // give no work folder; the message names both the formats and the program.
    if (!templateNeedsConversion(templatePath) || workFolder.isEmpty()) {
        setError(error, supportedFormatsMessage(templatePath));
        return std::nullopt;
    }
    QString why;
    // The path is made absolute so that it does not depend on the working directory of the office
    // process.
    const auto output = convertWithOffice(info.absoluteFilePath(), u"docx"_s, workFolder, &why);
    if (!output) {
        setError(error, u"LibreOffice 无法转换模版“%1”。%2"_s.arg(QDir::toNativeSeparators(templatePath), why));
        return std::nullopt;
    }
    return output;
}

// ---- PDF -----------------------------------------------------------------------------------

QString officeMissingMessage()
{
    return u"无法输出PDF：没有找到 LibreOffice（soffice）。请安装 LibreOffice 后重试。"_s;
}

// The draft's full path is replaced before its folder. The other way round, the folder part would
// already have become "…" and the full path would no longer match.
QString pdfConversionFailure(const QString &pdfPath, QString why, const QString &draftPath)
{
    // The office program's message may name the draft or its folder; the user knows only the report.
    why = hidingFile(hidingFile(why, draftPath, pdfPath), QFileInfo(draftPath).absolutePath(), u"…"_s);
    return u"无法输出PDF“%1”：LibreOffice 转换失败。%2"_s.arg(QDir::toNativeSeparators(pdfPath), why.trimmed());
}

// The last step of a PDF export: the converted file is checked before anything is copied, so a bad
// conversion leaves an existing pdfPath as it was.
bool publishPdf(const QString &convertedPath, const QString &pdfPath, QString *error, const QList<KeptFile> &kept)
{
    QFile converted(convertedPath);
    // A PDF starts with the characters "%PDF"; an empty or truncated file fails this test too,
    // because fewer bytes are read.
    if (!converted.open(QIODevice::ReadOnly) || !converted.read(5).startsWith("%PDF")) {
        setError(error, u"无法输出PDF“%1”：LibreOffice 没有生成有效的PDF。"_s.arg(QDir::toNativeSeparators(pdfPath)));
        return false;
    }
    return copyToOutputFile(convertedPath, pdfPath, error, kept);
}

bool writePdfCopy(const QString &draftPath, const QString &pdfPath, QString *error, const QList<KeptFile> &kept)
{
    // Checked here although convertWithOffice checks as well, so that a missing program gives its
    // plain message and not one wrapped as a failed conversion.
    if (officeProgram().isEmpty()) {
        setError(error, officeMissingMessage());
        return false;
    }
    QString why;
    // The PDF is produced in the draft's own folder and stays there after publishPdf copies it, so
    // cleaning up that folder is left to the caller.
    const auto pdf = convertWithOffice(draftPath, u"pdf"_s, QFileInfo(draftPath).absolutePath(), &why);
    if (!pdf) {
        setError(error, pdfConversionFailure(pdfPath, why, draftPath));
        return false;
    }
    return publishPdf(*pdf, pdfPath, error, kept);
}

QString pdfPathBeside(const QString &docxPath)
{
    // A PDF of that name may be the user's own: it is never replaced.
    const QFileInfo info(docxPath);
    // completeBaseName() drops just the last suffix: "site.v2.docx" gives "site.v2".
    const QString stem = info.completeBaseName();
    QString path = info.dir().filePath(stem + u".pdf"_s);
    // exists() follows links and is false for a broken one, so links are tested separately and
    // count as taken. If report.pdf exists the next name tried is report-2.pdf, then report-3.pdf.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = info.dir().filePath(stem + u'-' + QString::number(n) + u".pdf"_s);
    return path;
}

// ---- Where reports go ----------------------------------------------------------------------

QString defaultReportPath(const QString &projectName, ReportKind kind, const QString &documentsFolder,
                          const QString &templateName)
{
    // An explicit folder wins, then the system's documents folder, then the home folder.
    QString base = documentsFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : documentsFolder;
    if (base.isEmpty())
        base = QDir::homePath();
    QDir folder(QDir(base).filePath(u"Drellow报告"_s));
    folder.mkpath(u"."_s);
    QString project = projectName.trimmed().isEmpty() ? u"未命名工程"_s : projectName.trimmed();
    // Characters Windows forbids in file names.
    static const QRegularExpression forbidden(u"[\\\\/:*?\"<>|\\x00-\\x1f]"_s);
    // Done before the name joins the path, so that a project called "A/B" becomes "A_B" and does
    // not point into a subfolder.
    project.replace(forbidden, u"_"_s);
    // The template name is used for the calculation book alone; it is cleaned separately because
    // it may contain forbidden characters as well.
    QString what = kind == ReportKind::Tables ? u"计算表格"_s
                 : kind == ReportKind::CalcBook ? u"计算书"_s + templateName.trimmed() : u"变量列表"_s;
    what.replace(forbidden, u"_"_s);
    // A name takes at most 255 bytes: ".docx", a "-N" for a taken name and another for the
    // PDF beside it keep 18 of them; a long template name keeps its first 100 bytes, and the
    // project name is shortened to what is left.
    what = leadingCharacters(what, 100);
    const QString time = u'-' + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    const qsizetype stemBytes = 255 - 18;
    // Lengths are counted in encoded bytes, not characters. For a tables report in UTF-8, the
    // hyphen takes 1, 计算表格 12 and the time 16, so the project name may keep 237 − 29 = 208 bytes.
    project = leadingCharacters(project, stemBytes - QFile::encodeName(u'-' + what + time).size());
    const QString stem = project + u'-' + what + time;
    QString path = folder.filePath(stem + u".docx"_s);
    // The time has a resolution of one second, so two reports made within the same second would
    // share a name; the second one gets "-2".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(stem + u'-' + QString::number(n) + u".docx"_s);
    return path;
}

} // namespace drellow
