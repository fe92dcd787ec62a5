#pragma once
// Page numbers for the contents of a .docx report. The document layer writes the contents'
// entries with empty page references (it lays out no pages); when LibreOffice is installed, a
// layout pass converts a copy to PDF, reads each entry's page number from the contents as the
// PDF shows them (poppler's pdftotext) and writes the numbers into the page-reference fields'
// results, so Word and WPS show them before anyone updates fields.
#include <QHash>
#include <QString>
#include <vector>

namespace drellow {

class DocxDocument;
struct ReportProgress;

// An entry of a table of contents: the bookmark its page reference names and its text.
struct ContentsEntry {
    QString bookmark;
    QString text;
};

// The entries of the document's contents that carry a page reference, in order.
std::vector<ContentsEntry> contentsEntries(DocxDocument &document);

// The page number of each entry (by bookmark) as the contents in text show it (pdftotext
// -layout of the laid-out document: "一、项目概况……………4"), the entries found in order; an
// entry whose line is not found (a title broken over two lines) is left out.
QHash<QString, int> pageNumbersFromContentsText(const QString &text, const std::vector<ContentsEntry> &entries);

// Writes each number into the result of the page references to its bookmark; returns the
// number of references filled.
int writeContentsPageNumbers(DocxDocument &document, const QHash<QString, int> &pages);

// "目录未填页码：…": why the contents have no page numbers.
QString contentsWithoutPagesMessage();

// The layout pass: the document's contents get their page numbers from LibreOffice's layout.
// progress (may be null) converts and can stop the conversion. Without LibreOffice, or when
// the pass fails, the document is unchanged and *notice says why; returns the entries filled.
int fillContentsPageNumbers(DocxDocument &document, ReportProgress *progress, QString *notice);

} // namespace drellow
