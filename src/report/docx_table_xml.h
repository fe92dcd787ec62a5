#pragma once
// A DocTable written as a w:tbl element.
#include <pugixml.hpp>
#include <QByteArray>

namespace drellow {
class DocTable;
}

namespace drellow::docx {

// The content of a w:tbl element for table (properties, grid and rows) as XML text, byte for
// byte as the document's serialisation writes the same elements. cellStyle: the paragraph
// style of the cells, or empty (each cell paragraph then spells out its properties).
QByteArray tableContentXml(const DocTable &table, const QByteArray &cellStyle = {});
// Parses content made by tableContentXml into the empty w:tbl element tbl.
void appendTableContent(pugi::xml_node tbl, const QByteArray &xml);

// Inserts the table after node `after` (a child of parent), or as parent's first child when
// after is empty. The grid is the union of all cell boundaries of all rows, so rows whose
// cells were given their own widths line up exactly. Returns the w:tbl.
pugi::xml_node insertTable(pugi::xml_node parent, pugi::xml_node after, const DocTable &table,
                           const QByteArray &cellStyle = {});

} // namespace drellow::docx
