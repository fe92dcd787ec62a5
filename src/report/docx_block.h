#pragma once
// The repeat block of a document: the stretch of the body between a start and an end marker,
// written once as it stands and once more per copy prefix.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include <pugixml.hpp>
#include <QByteArray>
#include <QList>
#include <QStringList>

namespace drellow::docx {

// Where one of the two markers was found: in paragraph, characters [pos, pos + length).
struct MarkerPlace {
    pugi::xml_node paragraph;
    int pos = 0;
    int length = 0;
};

// The nodes of the body elements from the one holding start to the one holding end: what each
// copy of the block adds to the document, give or take the cut paragraphs.
std::int64_t blockNodeCount(pugi::xml_node body, const MarkerPlace &start, const MarkerPlace &end);

// The copies of a block as XML text, for copies made apart from the body: copy number copy
// holds the elements the body would hold when that copy is filled (its markers numbered, and
// without the empty paragraph the next copy's joining removes). Immutable: any thread may ask.
class CopyTexts {
public:
    CopyTexts(QByteArray pristine, QList<QByteArray> prefixes, const char *firstBlock)
        : pristine_(std::move(pristine)), prefixes_(std::move(prefixes)), firstBlock_(firstBlock)
    {
    }
    qsizetype count() const { return prefixes_.size(); }
    QByteArray copy(qsizetype copy) const;
    // The name of a copy's first block element (w:p, w:tbl or w:sdt), or null: all that
    // filling the copy before it sees of a copy.
    const char *firstBlock() const { return firstBlock_; }

private:
    QByteArray pristine_;          // numbered with the placeholder
    QList<QByteArray> prefixes_;   // UTF-8
    const char *firstBlock_;
};

// A caller that makes copies apart from the body (each in a small document of its own, on
// other threads) and takes them in as finished text.
class ApartCopies {
public:
    virtual ~ApartCopies() = default;
    // Copies [0, count) are to be made apart from texts.
    virtual void start(std::shared_ptr<const CopyTexts> texts, qsizetype count) = 0;
    // Copy number copy, finished, goes in before `before` (null: at the end of parent), after
    // the copies before it. Must not throw.
    virtual void take(qsizetype copy, pugi::xml_node parent, pugi::xml_node before) = 0;
};

// What a caller does as the copies are made. They are made one at a time, so a caller that
// fills each copy and keeps it as finished text never holds all copies as elements.
class BlockCopies {
public:
    virtual ~BlockCopies() = default;
    // Copy number copy (in the order of the prefixes) is in the body: elements are its body
    // elements still there, joined the paragraph its first paragraph's content joined (or null).
    virtual void added(qsizetype copy, const std::vector<pugi::xml_node> &elements, pugi::xml_node joined) = 0;
    // The copy's neighbours are in place (the next copy, or the end of the body): it may be
    // filled. Must not throw.
    virtual void complete(qsizetype copy) = 0;
    // The body elements [first, stop) (stop null: to the end) belong to filled copies and
    // nothing joins them any more; returns what now stands in their place (null to keep them).
    // Not called when the block holds a table of contents field, which a later pass over the
    // whole body fills.
    virtual pugi::xml_node finished(pugi::xml_node first, pugi::xml_node stop) = 0;
    // Whether copies may be made apart (null: each is made in the body). Used only when every
    // copy's filling is its own business: the copies join no paragraph, number no drawings and
    // hold no contents field.
    virtual ApartCopies *apart() { return nullptr; }
};

// Expands the block between start and end (end after start, both on editable text): the
// markers go, everything after the block goes except the final section properties, and the
// block is followed by one copy per prefix with every "【*" replaced by the prefix. Paragraph
// pieces left open at the markers join as their texts would. Drawings are numbered anew in
// document order.
void expandBlock(pugi::xml_node body, const MarkerPlace &start, const MarkerPlace &end, const QStringList &copyPrefixes,
                 BlockCopies *copies = nullptr);

} // namespace drellow::docx
