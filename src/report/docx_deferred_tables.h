#pragma once
// Tables kept as XML text until the document is saved. A report writes thousands of table
// cells that nothing searches or edits afterwards (their texts hold no marker); as elements
// they would make up most of the document's tree. Each such table is a w:tbl element
// holding one processing instruction, <?drellow-table N?>, which saving replaces by the
// table's XML. A template's own processing instructions are never read in, so a stand-in
// cannot be confused with one.
#include <vector>
#include <pugixml.hpp>
#include <QByteArray>

namespace drellow::docx {

class DeferredTables {
public:
    // Keeps the content of a w:tbl element (as tableContentXml writes it); returns its number.
    int add(QByteArray content);
    // A stand-in for table number inserted after node `after` (a child of parent).
    pugi::xml_node insertStandIn(pugi::xml_node parent, pugi::xml_node after, int number) const;
    bool empty() const { return contents_.empty(); }
    // Every stand-in below root becomes the table's elements (for passes that look into
    // every paragraph); the texts are then forgotten.
    void materialize(pugi::xml_node root);
    // The document as UTF-8 XML, every stand-in replaced by its table.
    QByteArray serialize(const pugi::xml_document &doc) const;

private:
    std::vector<QByteArray> contents_;
};

} // namespace drellow::docx
