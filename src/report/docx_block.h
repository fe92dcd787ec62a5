#pragma once
// The repeat block of a document: the stretch of the body between a start and an end marker,
// written once as it stands and once more per copy prefix.
#include <cstdint>
#include <vector>
#include <pugixml.hpp>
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
};

// Expands the block between start and end (end after start, both on editable text): the
// markers go, everything after the block goes except the final section properties, and the
// block is followed by one copy per prefix with every "【*" replaced by the prefix. Paragraph
// pieces left open at the markers join as their texts would. Drawings are numbered anew in
// document order.
void expandBlock(pugi::xml_node body, const MarkerPlace &start, const MarkerPlace &end, const QStringList &copyPrefixes,
                 BlockCopies *copies = nullptr);

} // namespace drellow::docx
