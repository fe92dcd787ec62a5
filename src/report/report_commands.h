#pragma once
// The report commands without their windows: the tables document, the calculation book from
// a template, the variable list; template lookup and conversion; where reports are saved.
// Each command writes a .docx through OutputFile and reports what happened; the program opens
// the file with the desktop's default handler, the command-line tool just writes it.
#include <optional>
#include <QString>
#include <QStringList>
#include "core/output_file.h"
#include "core/project.h"
#include "report/report_progress.h"

namespace drellow {

struct ReportOutcome {
    bool written = false;     // the file at the output path is complete or, after a cancel or
                              // a failed fill, holds what was written so far
    bool cancelled = false;
    QString error;            // set when something failed: the message for the user
    QString notice;           // what the user should know of a written report (contents
                              // without page numbers, and why)
    bool ok() const { return written && !cancelled && error.isEmpty(); }
};

// Why the project is too large for a report (more zones than limits::MaxReportZones, or more
// rows than limits::MaxReportRows), or an empty text. Both report commands ask first and write nothing for such a project.
QString reportSizeProblem(const ProjectModel &project);

// "计算表格": titles and markers for the summary and for every record's section, then
// fillMarkers. The caller runs the calculation (runCalculation) just before, as the command does.
// progress gets 19 steps (the section list, the sections, then fillMarkers' 17).
// Every command also writes, when pdfDraftPath is given, the document made ready for
// conversion to PDF there (writePdfCopy, publishPdf); outPath may then be empty.
ReportOutcome writeTablesReport(ProjectModel &project, const QString &outPath, ReportProgress *progress,
                                const QString &pdfDraftPath = QString());

// Whether a book's contents get their page numbers from a layout by LibreOffice (when it is
// installed; else the outcome's notice says they have none), or are left without them.
enum class ContentsPages { FromLayout, Left };

// "计算书": a new document based on templatePath (.docx/.dotx, or .doc/.dot/.wps/.wpt through
// LibreOffice), filled with fillMarkers, its contents listed (and, for the .docx at outPath,
// their page numbers laid out through progress's conversion; a PDF gets them from its own
// layout). The caller runs the calculation just before.
ReportOutcome writeCalcBook(ProjectModel &project, const QString &templatePath, const QString &outPath,
                            ReportProgress *progress, const QString &pdfDraftPath = QString(),
                            ContentsPages pages = ContentsPages::FromLayout);

// "变量列表": every marker a template can use, one per line.
ReportOutcome writeVariableList(const QString &outPath, const QString &pdfDraftPath = QString());
QStringList variableListLines();

// ---- Templates ---------------------------------------------------------------------------

// "模板一[通用、多分区]", "模板二[湖南长沙、单分区]", "模板三[广东深圳、多分区]" for 1..3.
QString builtinTemplateCaption(int book);
// The embedded resource "BOOKCALC" + book, written to a new uniquely named file (prefix
// "tmp") in this process's private temporary folder; the caller removes it after use, and a later
// start removes it if this process died first. Nothing for an unknown book.
std::optional<QString> extractBuiltinTemplate(int book, QString *error);

// text with every mention of internalPath (a copy in a private folder) replaced by shown: a
// message names what the user knows, never the program's own temporary files.
QString hidingFile(QString text, const QString &internalPath, const QString &shown);

// Built-in template 2 is written for one zone: for a project of several, what the user is told
// (the window asks before writing, the command line warns); empty otherwise.
QString singleZoneTemplateWarning(const ProjectModel &project, int book);

// "*.doc", "*.dot", "*.docx", "*.dotx", "*.wps", "*.wpt", in this order.
const QStringList &templatePatterns();
// Files in folder and all its subfolders whose names match pattern (exactly: "*.doc" does
// not take ".docx" files), letter case ignored as on Windows.
QStringList findTemplates(const QString &folder, const QString &pattern);
// Every template of folder: the patterns in order, the files of each pattern as listed.
QStringList findAllTemplates(const QString &folder);

// A .docx/.dotx template as it is; a .doc/.dot/.wps/.wpt template converted to .docx with
// LibreOffice into workFolder. Without LibreOffice, or for any other file type, nothing and
// a message that names the supported formats.
std::optional<QString> prepareTemplate(const QString &templatePath, const QString &workFolder, QString *error);
// True for a .doc/.dot/.wps/.wpt template while LibreOffice is installed: it is converted to
// .docx before use (OfficeConversion lets a window do that without blocking).
bool templateNeedsConversion(const QString &templatePath);
// "无法使用模版“…”：支持的模版格式为 …": the message for a template that cannot be used.
QString supportedFormatsMessage(const QString &path);
// The LibreOffice program when installed ("soffice" or "libreoffice" on the search path; on
// Windows also where the registry or Program Files has it: office_location.h).
QString officeProgram();
// input converted by LibreOffice (headless, with a private profile under outFolder) to
// format ("docx", "pdf"), written into outFolder under input's base name. Nothing and the
// reason when LibreOffice is missing or fails.
std::optional<QString> convertWithOffice(const QString &input, const QString &format, const QString &outFolder,
                                         QString *error);

// ---- PDF ---------------------------------------------------------------------------------

// The message when a PDF is asked for and LibreOffice is not installed.
QString officeMissingMessage();
// The PDF draft a report command wrote converted by LibreOffice (into the draft's folder, which
// should be private) and published to pdfPath through OutputFile (a failure keeps an old
// file; kept are files it may not replace). Blocks; the window converts with OfficeConversion
// and calls publishPdf. Without LibreOffice: false and officeMissingMessage().
bool writePdfCopy(const QString &draftPath, const QString &pdfPath, QString *error, const QList<KeptFile> &kept = {});
// The PDF LibreOffice converted written to pdfPath; false with the message.
bool publishPdf(const QString &convertedPath, const QString &pdfPath, QString *error, const QList<KeptFile> &kept = {});
// "无法输出PDF“pdfPath”：LibreOffice 转换失败。why", why cleared of the draft's folder.
QString pdfConversionFailure(const QString &pdfPath, QString why, const QString &draftPath);
// "dir/name.docx" -> "dir/name.pdf", or "dir/name-2.pdf", "-3"... when that name is taken.
QString pdfPathBeside(const QString &docxPath);

// ---- Where reports go --------------------------------------------------------------------

enum class ReportKind { Tables, CalcBook, VariableList };
// "<documents>/Drellow报告/<project>-<kind>-<yyyyMMdd-HHmmss>.docx", with "-2", "-3"...
// added when that name exists; the folder is created. projectName empty: "未命名工程". A book
// names its template after the kind ("计算书模板一"), so the books of two templates differ.
// A long project name is shortened (whole characters) so the name fits in 255 bytes.
QString defaultReportPath(const QString &projectName, ReportKind kind, const QString &documentsFolder = QString(),
                          const QString &templateName = QString());

} // namespace drellow
