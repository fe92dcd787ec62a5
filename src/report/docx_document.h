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
namespace docx {
class FrozenSections;
}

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
    // The same for the text marker passes see: all but the finished sections.
    QSet<QString> openMarkerTokens() const;

    // text as it is to be inserted when it comes from outside the template (a zone name, a
    // value): it reads and saves as itself, but no later search finds a marker in it.
    static QString literal(const QString &text);

    // Every occurrence of marker is replaced by a copy of table. A marker with text around it
    // splits its paragraph; a paragraph left empty by the marker goes, except where a
    // paragraph must follow the table (end of a cell or of the body, before another table).
    int replaceWithTable(QStringView marker, const DocTable &table);

    // Appends text at the end of the main text ("\r\n", "\r", "\n" start new paragraphs).
    void appendText(QStringView text);

    // Finished sections. A report of thousands of zones writes a section per zone that is
    // filled once and then never searched or edited again; kept as its XML text in place of
    // its elements until the document is saved, it costs a fraction of the memory and the
    // document never holds all sections as elements at once. Any call that looks at every
    // element reads them back in first; marker searches do not look into them.
    //
    // Appends text as appendText does and lets fill complete it (fill edits only what the text
    // brought); then the section is finished, but for its open last paragraph, which the
    // next append joins.
    void appendFinishedSection(QStringView text, const std::function<void()> &fill);

    // A finished section made apart from the document, on any thread (SectionMaker), to be
    // taken in by appendMadeSection.
    class MadeSection {
    public:
        MadeSection();
        MadeSection(MadeSection &&) noexcept;
        MadeSection &operator=(MadeSection &&) noexcept;
        ~MadeSection();

    private:
        friend class DocxDocument;
        struct Content;
        std::unique_ptr<Content> content_;
    };
    // Makes sections as appendFinishedSection would append them to this document as it ends
    // now (its open last paragraph and what follows it), in a small document of their own: a
    // copy of what it needs, usable on any thread while the document is edited.
    class SectionMaker {
    public:
        // fill gets the small document to fill, as appendFinishedSection's fill this one.
        MadeSection make(QStringView text, const std::function<void(DocxDocument &scratch)> &fill) const;

    private:
        friend class DocxDocument;
        struct Skeleton;
        std::shared_ptr<const Skeleton> skeleton_;
    };
    SectionMaker sectionMaker() const;
    // Takes in a section made apart, as appendFinishedSection would have appended and finished
    // it, when the document still ends as it did for the maker and the section left that end
    // as it found it (so that the next section may be made the same way). Otherwise changes
    // nothing and returns false: the caller appends that section itself.
    bool appendMadeSection(MadeSection section);

    enum class BlockOutcome { Expanded, NoStart, NoEnd, TooLarge };
    // The block between the first startMarker and the first endMarker after it is written
    // once as it stands and then once per entry of copyPrefixes with every "【*" replaced by
    // that entry; the markers and everything after the end marker are removed. Paragraph
    // pieces left open at the markers join as their texts would. Paragraphs, runs and tables
    // inside the block keep their formatting. Without an end marker nothing changes, and
    // nothing changes either when the copies together would hold more than
    // limits::MaxXmlTags nodes (TooLarge). With fillCopy, each copy is made, filled by
    // fillCopy(i) for copyPrefixes[i] (which fills only the markers that copy's prefix makes),
    // and finished as soon as no later copy joins it (unless the block holds a table of
    // contents field, which a later whole-document pass fills).
    //
    // With apart as well, copies whose filling depends on nothing around them (they join no
    // paragraph, number no drawings, hold no contents field) may instead be made and filled on
    // other threads, each in a small document of its own, and taken in here in order:
    // apart->fill(i, scratch) fills copy i in scratch (on another thread) and returns what the
    // document's thread does when that copy is taken in; apart->wanted(i), asked on the
    // document's thread just before, says whether copy i is to be filled at all (a copy not
    // wanted, or made for a neighbour that turned out otherwise, is made again here).
    struct ApartFill {
        std::function<std::function<void()>(qsizetype copy, DocxDocument &scratch)> fill;
        std::function<bool(qsizetype copy)> wanted;
    };
    BlockOutcome expandBlock(QStringView startMarker, QStringView endMarker, const QStringList &copyPrefixes,
                             const std::function<void(qsizetype copy)> &fillCopy = {}, const ApartFill *apart = nullptr);

    // Whether a whole-document pass sees the tables replaceWithTable wrote from texts without
    // "【" and the finished sections as elements. Their cells hold plain paragraphs of the default paragraph style (no
    // styles, fields, bookmarks or objects of their own); until a pass needs them as
    // elements they stay packed (their texts and layout, no markup) and are rendered as XML
    // only while the document is saved, which spares building most of a report's elements
    // and holding its XML. Every other call sees them as elements whenever it looks. Left as
    // written, the finished sections are stand-ins in the body that the pass reads and edits
    // one at a time through sections.
    enum class WrittenTables { AsElements, LeftAsWritten };

    // For whole-document passes kept in their own files (the table of contents): edit gets the
    // main text's w:body, the package's other parts and the finished sections (none when
    // everything is asked for as elements); the marker index is rebuilt after.
    void editXml(const std::function<void(pugi::xml_node body, DocxPackage &package, docx::FrozenSections &sections)> &edit,
                 WrittenTables tables = WrittenTables::AsElements);

    // A part of the package as it is now ("word/styles.xml"), or empty.
    QByteArray part(const QString &name) const;
    // The name of the main text's part ("word/document.xml" usually).
    QString mainPartPath() const;

    // The .docx as bytes, or saved to path through QSaveFile.
    std::optional<QByteArray> toBytes(QString *error) const;
    bool save(const QString &path, QString *error) const;

private:
    struct Impl;
    explicit DocxDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace drellow
