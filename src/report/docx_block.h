#pragma once
// The repeat block of a document: the stretch of the body between a start and an end marker,
// written once as it stands and once more per copy prefix.
#include <cstdint>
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

// Expands the block between start and end (end after start, both on editable text): the
// markers go, everything after the block goes except the final section properties, and the
// block is followed by one copy per prefix with every "【*" replaced by the prefix. Paragraph
// pieces left open at the markers join as their texts would. Drawings are numbered anew in
// document order.
void expandBlock(pugi::xml_node body, const MarkerPlace &start, const MarkerPlace &end, const QStringList &copyPrefixes);

} // namespace drellow::docx
