#pragma once
// Tables kept packed until the document is saved. A report writes thousands of table cells
// that nothing searches or edits afterwards (their texts hold no marker); as elements they
// would make up most of the document's tree, and as XML text most of its memory. Each such
// table is a w:tbl element holding one processing instruction, <?drellow-table N?>, which
// saving replaces by the table's XML as it renders it (MainPartStream). A template's own
// processing instructions are never read in, so a stand-in cannot be confused with one.
#include <utility>
#include <vector>
#include <pugixml.hpp>
#include <QByteArrayView>
#include "report/docx_packed_table.h"

namespace drellow::docx {

class DeferredTables {
public:
    // The text a stand-in is written as, up to its number: "<?drellow-table ".
    static QByteArrayView standInOpening();

    // Keeps a packed table; returns its number.
    int add(PackedTable table);
    // A stand-in for table number inserted after node `after` (a child of parent).
    pugi::xml_node insertStandIn(pugi::xml_node parent, pugi::xml_node after, int number) const;
    bool empty() const { return tables_.empty(); }
    // The table of a stand-in's number, or null for a number no table has.
    const PackedTable *table(unsigned long long number) const
    {
        return number < tables_.size() ? &tables_[number] : nullptr;
    }
    int count() const { return int(tables_.size()); }
    // The tables, leaving none (for a document made apart whose sections another takes in).
    std::vector<PackedTable> takeAll() { return std::exchange(tables_, {}); }
    // The stand-ins in text numbered anew, each number plus offset (text as freezing writes it).
    static QByteArray renumbered(const QByteArray &text, int offset);

    // Every stand-in below root becomes the table's elements (for passes that look into
    // every paragraph); the tables are then forgotten.
    void materialize(pugi::xml_node root);

private:
    std::vector<PackedTable> tables_;
};

} // namespace drellow::docx
