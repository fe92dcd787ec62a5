#pragma once
// A DocTable written as a w:tbl element.
#include <pugixml.hpp>

namespace drellow {
class DocTable;
}

namespace drellow::docx {

// Inserts the table after node `after` (a child of parent), or as parent's first child when
// after is empty. The grid is the union of all cell boundaries of all rows, so rows whose
// cells were given their own widths line up exactly. Returns the w:tbl.
pugi::xml_node insertTable(pugi::xml_node parent, pugi::xml_node after, const DocTable &table);

} // namespace drellow::docx
