/*
 * Gives the entries of a table of contents their page numbers by laying out a copy of the document
 * and reading the result back. The entries are taken from the original, the copy goes through
 * LibreOffice to PDF and through pdftotext to plain text, and the lines of that text are matched
 * to the entries in order. The bookmark of each entry is the key that carries a number from the
 * text back to the right PAGEREF field. The original is written to only in the last step, so a
 * pass that fails earlier leaves its page references as they were.
 */
#include "report/contents_pages.h"

#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "core/temporary_files.h"
#include "report/docx_document.h"
#include "report/docx_package.h"
#include "report/docx_toc.h"
#include "report/docx_xml.h"
#include "report/report_commands.h"
#include "report/report_progress.h"

using namespace Qt::StringLiterals;

namespace drellow {

using namespace docx;

namespace {

constexpr int kTextTimeoutMs = 60000;

bool is(pugi::xml_node node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

// The bookmark a PAGEREF instruction names, or an empty text.
QString pageReferenceTarget(const QString &instruction)
{
    static const QRegularExpression pageRef(u"^\\s*PAGEREF\\s+(\\S+)"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pageRef.match(instruction);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A PAGEREF field of a paragraph: its instruction, separator and end, all in that paragraph.
struct PageReference {
    QString bookmark;
    pugi::xml_node separate;
    pugi::xml_node end;
};

// Walks the field marks of one paragraph with a stack: begin pushes a field, separate marks where
// its result starts, and end pops it. Only fields whose instruction is a PAGEREF are kept, so a
// HYPERLINK field around one is passed over.
std::vector<PageReference> pageReferences(pugi::xml_node paragraph)
{
    // Fields nest (the first entry holds the contents field's own begin): one per open begin.
    struct Open {
        QString instruction;
        pugi::xml_node separate;
    };
    std::vector<Open> open;
    std::vector<PageReference> found;
    pugi::xpath_node_set marks = paragraph.select_nodes(".//w:fldChar | .//w:instrText");
    // The stack needs the marks in document order, which an XPath union does not promise by
    // itself.
    marks.sort();
    for (const pugi::xpath_node &n : marks) {
        pugi::xml_node mark = n.node();
        if (is(mark, "w:instrText")) {
            // Only text before the separator belongs to the instruction. It is appended because
            // Word may split one instruction over several runs.
            if (!open.empty() && !open.back().separate)
                open.back().instruction += textOf(mark);
            continue;
        }
        const char *type = mark.attribute("w:fldCharType").value();
        if (std::strcmp(type, "begin") == 0) {
            open.push_back({});
        } else if (std::strcmp(type, "separate") == 0 && !open.empty()) {
            open.back().separate = mark;
        } else if (std::strcmp(type, "end") == 0 && !open.empty()) {
            const Open field = open.back();
            open.pop_back();
            const QString bookmark = pageReferenceTarget(field.instruction);
            // Without a separator there is no place for a result, so such a field is left out.
            if (!bookmark.isEmpty() && field.separate)
                found.push_back({bookmark, field.separate, mark});
        }
    }
    // Fields still open here, such as the contents field that begins in the first entry, end in a
    // later paragraph and are dropped.
    return found;
}

bool isContentsParagraph(pugi::xml_node paragraph)
{
    const QString style = QString::fromUtf8(paragraph.child("w:pPr").child("w:pStyle").attribute("w:val").value());
    // TOC1 and toc2 pass, while TOC alone and TOCHeading do not. The size test must come before
    // at(3), which needs a fourth character.
    return style.startsWith(u"TOC"_s, Qt::CaseInsensitive) && style.size() > 3 && style.at(3).isDigit();
}

// The contents' paragraphs with a page reference each, in order.
template <typename Visit>
void forEachEntry(pugi::xml_node body, Visit visit)
{
    // The set of paragraphs is complete before the first visit, so a visitor may replace runs
    // inside the paragraph it is given.
    for (const pugi::xpath_node &n : body.select_nodes(".//w:p")) {
        pugi::xml_node p = n.node();
        if (!isContentsParagraph(p))
            continue;
        const std::vector<PageReference> references = pageReferences(p);
        if (!references.empty())
            visit(p, references);
    }
}

QString withoutBlanks(QString text)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    return text.remove(blanks);
}

// A run before end holding text, in the formatting of the run of the separator.
void setFieldResult(const PageReference &reference, const QString &text)
{
    pugi::xml_node separateRun = reference.separate.parent();
    pugi::xml_node endRun = reference.end.parent();
    // Clearing the old result means removing the siblings between the two runs, which works only
    // when both share one parent. Any other layout is left untouched.
    if (!is(separateRun, "w:r") || !is(endRun, "w:r") || separateRun.parent() != endRun.parent())
        return;
    pugi::xml_node parent = separateRun.parent();
    for (pugi::xml_node r = separateRun.next_sibling(); r && r != endRun;) {
        // The next sibling is fetched first, since a removed node can no longer be asked for it.
        pugi::xml_node next = r.next_sibling();
        parent.remove_child(r);
        r = next;
    }
    pugi::xml_node run = parent.insert_child_before("w:r", endRun);
    if (pugi::xml_node props = separateRun.child("w:rPr"))
        run.append_copy(props);
    pugi::xml_node t = run.append_child("w:t");
    setText(t, text);
}

// The text of a PDF, laid out as on its pages; nothing when pdftotext is missing or fails.
std::optional<QString> pdfText(const QString &pdf, QString *why)
{
    const QString program = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (program.isEmpty()) {
        *why = u"没有找到 pdftotext（poppler-utils）。"_s;
        return std::nullopt;
    }
    QProcess process;
    // The last argument sends the text to standard output, and the encoding option matches the
    // fromUtf8 below.
    process.start(program, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    // waitForFinished also returns false when the program could not start. After 60 seconds the
    // process counts as failed and is killed.
    if (!process.waitForFinished(kTextTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        *why = u"pdftotext 无法读取排版结果。"_s;
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

std::vector<ContentsEntry> contentsEntries(DocxDocument &document)
{
    std::vector<ContentsEntry> entries;
    document.editXml([&](pugi::xml_node body, DocxPackage &) {
        forEachEntry(body, [&](pugi::xml_node p, const std::vector<PageReference> &references) {
            // The title is what stands before the first tab; the page reference after it must not
            // take part in the matching.
            const QString text = paragraphText(p).text.section(u'\t', 0, 0).trimmed();
            entries.push_back({references.front().bookmark, text});
        });
    }, DocxDocument::WrittenTables::LeftAsWritten);
    return entries;
}

QHash<QString, int> pageNumbersFromContentsText(const QString &text, const std::vector<ContentsEntry> &entries)
{
    // A title, a leader of dots (or blanks) and the page number at the end of the line.
    static const QRegularExpression line(u"^(.*?)(?:[.·…．]{2,}|\\s{2,})\\s*(\\d{1,5})\\s*$"_s);
    struct Line {
        QString title;
        int page;
    };
    std::vector<Line> lines;
    for (const QString &l : text.split(u'\n')) {
        // "3.2 概况......12" gives the title "3.2 概况" and page 12. The single dot in 3.2 is no
        // leader, because a leader takes at least two dots or two blanks.
        const QRegularExpressionMatch m = line.match(l.trimmed());
        if (m.hasMatch())
            lines.push_back({withoutBlanks(m.captured(1)), m.captured(2).toInt()});
    }
    QHash<QString, int> pages;
    // The search for an entry starts after the line matched last, so two entries with the same
    // title get their own lines. An entry that is not found leaves next where it was, and the
    // following ones can still match.
    size_t next = 0;
    for (const ContentsEntry &entry : entries) {
        const QString title = withoutBlanks(entry.text);
        for (size_t i = next; i < lines.size() && !title.isEmpty(); ++i)
            if (lines[i].title == title) {
                pages.insert(entry.bookmark, lines[i].page);
                next = i + 1;
                break;
            }
    }
    return pages;
}

int writeContentsPageNumbers(DocxDocument &document, const QHash<QString, int> &pages)
{
    int filled = 0;
    document.editXml([&](pugi::xml_node body, DocxPackage &) {
        forEachEntry(body, [&](pugi::xml_node, const std::vector<PageReference> &references) {
            // A reference whose bookmark has no number keeps the result it had.
            for (const PageReference &reference : references)
                if (const auto it = pages.constFind(reference.bookmark); it != pages.constEnd()) {
                    setFieldResult(reference, QString::number(*it));
                    ++filled;
                }
        });
    }, DocxDocument::WrittenTables::LeftAsWritten);
    return filled;
}

QString contentsWithoutPagesMessage()
{
    return u"目录未填页码：没有找到 LibreOffice（soffice），文档中的目录条目没有页码；在 Word 或 WPS 中更新目录即可显示页码。"_s;
}

int fillContentsPageNumbers(DocxDocument &document, ReportProgress *progress, QString *notice)
{
    // A document without entries returns 0 and sets no notice, as there is nothing to fill.
    const std::vector<ContentsEntry> entries = contentsEntries(document);
    if (entries.empty())
        return 0;
    const auto fail = [&](const QString &why) {
        if (notice)
            *notice = u"目录未填页码：%1"_s.arg(why);
        return 0;
    };
    if (officeProgram().isEmpty()) {
        if (notice)
            *notice = contentsWithoutPagesMessage();
        return 0;
    }
    // The folder goes with this object, and with it the laid-out copy and the PDF, on every way
    // out of the function.
    QTemporaryDir work(temporaryNameTemplate());
    if (!work.isValid())
        return fail(u"无法创建临时文件夹（%1）。"_s.arg(work.errorString()));
    QString why;
    // The copy that is laid out has its contents as plain entries: LibreOffice computes the
    // page references of those, not of a contents field it keeps as written.
    const auto bytes = document.toBytes(&why);
    // Going through bytes yields a separate document, so unwrapping the contents below does not
    // touch the original.
    auto copy = bytes ? DocxDocument::fromBytes(*bytes, &why) : std::nullopt;
    if (!copy)
        return fail(why);
    unwrapTablesOfContents(*copy);
    const QString copyPath = work.filePath(u"layout.docx"_s);
    if (!copy->save(copyPath, &why))
        return fail(why);
    ReportProgress blocking;
    // Without a progress object from the caller, the local one does the conversion. A failure that
    // leaves why empty is reported as a stopped layout.
    const auto pdf = (progress ? progress : &blocking)->convert(copyPath, u"pdf"_s, work.path(), &why);
    if (!pdf)
        return fail(why.isEmpty() ? u"排版已终止。"_s : why);
    const auto text = pdfText(*pdf, &why);
    if (!text)
        return fail(why);
    const QHash<QString, int> pages = pageNumbersFromContentsText(*text, entries);
    // When not one entry was matched the pass counts as failed; when only some were, their numbers
    // are still written.
    if (pages.isEmpty())
        return fail(u"排版结果中找不到目录。"_s);
    return writeContentsPageNumbers(document, pages);
}

} // namespace drellow
