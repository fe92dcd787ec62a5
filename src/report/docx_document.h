#pragma once
// A Word document (.docx) held in memory: the operations the reports need from a word
// processor, done on the document's XML directly.
//
// Text search sees the visible text of each paragraph, whatever runs, proofing marks or
// bookmarks the text is spread over, and never the XML markup around it. A match never spans
// two paragraphs, a tab, a line break or an inline object.
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace pugi {
class xml_node;
}

namespace drellow {

class DocTable;
class DocxPackage;

class DocxDocument {
public:
    DocxDocument(DocxDocument &&) noexcept;
    DocxDocument &operator=(DocxDocument &&) noexcept;
    ~DocxDocument();

    // A new document based on a .docx or .dotx file (a template's content type becomes a
    // document's). A missing, unreadable or malformed file gives nothing and a message.
    static std::optional<DocxDocument> open(const QString &path, QString *error);
    static std::optional<DocxDocument> fromBytes(const QByteArray &bytes, QString *error);
    static std::optional<DocxDocument> fromPackage(DocxPackage package, QString *error);
    // An empty A4 document with body and heading styles and Chinese fonts.
    static DocxDocument createEmpty();

    // The main text: every paragraph (body and table cells, in document order) followed by
    // "\r"; tabs as "\t", line breaks as "\v", inline objects as "\x01".
    QString text() const;
    int paragraphCount() const;
    int tableCount() const;

    bool contains(QStringView marker) const;
    int count(QStringView marker) const;

    // Every occurrence of marker (case-sensitive) becomes text, in the formatting of the
    // marker's first character. "\r\n", "\r" and "\n" in text start new paragraphs of the
    // marker paragraph's format. Returns the number of occurrences replaced.
    int replaceAll(QStringView marker, QStringView text);

    // One pass over the document replacing every marker token "【*...*】" that is a key of
    // values by its value (as replaceAll does). Equals one replaceAll per key as long as no
    // value contains "【*". Linear in the text: each paragraph is read once, and replacement
    // text is not searched again. Returns the number of tokens replaced.
    int replaceMarkers(const QHash<QString, QString> &values);

    // Every distinct token "【*...*】" the document's text holds now.
    QSet<QString> markerTokens() const;

    // text as it is to be inserted when it comes from outside the template (a zone name, a
    // value): it reads and saves as itself, but no later search finds a marker in it.
    static QString literal(const QString &text);

    // Every occurrence of marker is replaced by a copy of table. A marker with text around it
    // splits its paragraph; a paragraph left empty by the marker goes, except where a
    // paragraph must follow the table (end of a cell or of the body, before another table).
    int replaceWithTable(QStringView marker, const DocTable &table);

    // Appends text at the end of the main text ("\r\n", "\r", "\n" start new paragraphs).
    void appendText(QStringView text);

    enum class BlockOutcome { Expanded, NoStart, NoEnd, TooLarge };
    // The block between the first startMarker and the first endMarker after it is written
    // once as it stands and then once per entry of copyPrefixes with every "【*" replaced by
    // that entry; the markers and everything after the end marker are removed. Paragraph
    // pieces left open at the markers join as their texts would. Paragraphs, runs and tables
    // inside the block keep their formatting. Without an end marker nothing changes, and
    // nothing changes either when the copies together would hold more than
    // limits::MaxXmlTags nodes (TooLarge).
    BlockOutcome expandBlock(QStringView startMarker, QStringView endMarker, const QStringList &copyPrefixes);

    // Whether a whole-document pass sees the tables replaceWithTable wrote from texts without
    // "【" as elements. Their cells hold plain paragraphs of the cell style (no fields,
    // bookmarks or objects of their own); until a pass needs them as elements they are kept as
    // their XML text, which saving writes in place. Every other call sees them as elements
    // whenever it looks.
    enum class WrittenTables { AsElements, LeftAsWritten };

    // For whole-document passes kept in their own files (the table of contents): edit gets the
    // main text's w:body and the package's other parts; the marker index is rebuilt after.
    void editXml(const std::function<void(pugi::xml_node body, DocxPackage &package)> &edit,
                 WrittenTables tables = WrittenTables::AsElements);

    // A part of the package as it is now ("word/styles.xml"), or empty.
    QByteArray part(const QString &name) const;
    // The name of the main text's part ("word/document.xml" usually).
    QString mainPartPath() const;

    // The .docx as bytes, or saved to path through OutputFile.
    std::optional<QByteArray> toBytes(QString *error) const;
    bool save(const QString &path, QString *error) const;

private:
    struct Impl;
    explicit DocxDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace drellow
