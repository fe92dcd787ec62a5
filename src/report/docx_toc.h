#pragma once
// Tables of contents of a report document. A template's TOC field gets its entries when the
// report is written, so the contents show in Word, WPS and LibreOffice as the document opens,
// without a question about updating fields.

namespace pugi {
class xml_node;
}

namespace drellow {

class DocxDocument;

// Whether root holds a TOC field that fillTablesOfContents fills (one it can read).
bool holdsTableOfContents(pugi::xml_node root);

// Fills the result of every TOC field of the main text with one entry per heading of the
// main text that the field's switches select (\o "a-b": heading styles and
// styles with outline levels a..b; \u: paragraphs' own outline levels too), each entry in
// style "TOC n", linked to a bookmark on its heading (\h) and followed by a PAGEREF field for
// its page number (left out with \n). The page numbers are left for a program that lays out
// pages to fill in; Word and WPS show them after the table is updated. Returns the number of
// fields filled; fields it cannot read (begin and end not in sibling paragraphs) stay as
// they are.
int fillTablesOfContents(DocxDocument &document);

// Removes the TOC fields' own marks (begin, instruction, separator, end) and keeps their
// entries as plain paragraphs. A converter that lays out pages then computes the PAGEREF
// page numbers, which it would not do inside a TOC field it keeps as written. For the copy
// that is converted to PDF. Returns the number of fields removed.
int unwrapTablesOfContents(DocxDocument &document);

} // namespace drellow
