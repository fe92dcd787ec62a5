#pragma once
// The tables a report writes, held as their XML text until the document is saved. Nothing
// searches or edits a table whose cells hold no marker, and as elements such tables would make
// up most of a report's tree. In the tree each is a placeholder: a w:tbl element holding one
// processing instruction, <?drellow-table N?>, which saving replaces by the table's text. A
// template's own processing instructions are never read in, so none is taken for a placeholder.
#include <vector>
#include <pugixml.hpp>
#include <QByteArray>

namespace drellow::docx {

class TableTexts {
public:
    // Keeps the content of a w:tbl element (tableContentXml); returns its number.
    int add(QByteArray xml);
    // The placeholder of table number inserted after node `after` (a child of parent).
    pugi::xml_node insertPlaceholder(pugi::xml_node parent, pugi::xml_node after, int number) const;

    // Every placeholder below root becomes the table's elements (for passes that look into every
    // paragraph); the texts are then forgotten.
    void materialize(pugi::xml_node root);

    // The serialised main part with every placeholder replaced by its table's text.
    QByteArray withTables(const QByteArray &serialised) const;

private:
    std::vector<QByteArray> texts_;
};

} // namespace drellow::docx
