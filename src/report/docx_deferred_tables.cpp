/*
 * Keeps packed tables in a vector and marks each one's place in the tree with a w:tbl holding its
 * index. The index add returns is what insertStandIn writes and materialize looks up. Sections
 * made in another document count their tables from 0, so renumbered shifts those indices past the
 * tables already held.
 */
#include "report/docx_deferred_tables.h"

#include <cstring>
#include "report/docx_table_xml.h"
#include "report/docx_xml.h"

namespace drellow::docx {

namespace {

constexpr char StandInName[] = "drellow-table";
// Must stay the name above as serialized, plus one space: renumbered searches text for it, while
// isStandIn compares node names.
constexpr char StandInOpen[] = "<?drellow-table ";

bool isStandIn(pugi::xml_node node)
{
    return node.type() == pugi::node_pi && std::strcmp(node.name(), StandInName) == 0;
}

} // namespace

QByteArrayView DeferredTables::standInOpening()
{
    return QByteArrayView(StandInOpen, sizeof StandInOpen - 1);
}

int DeferredTables::add(PackedTable table)
{
    tables_.push_back(std::move(table));
    return int(tables_.size() - 1);
}

pugi::xml_node DeferredTables::insertStandIn(pugi::xml_node parent, pugi::xml_node after, int number) const
{
    // A null after makes the table the parent's first child.
    pugi::xml_node tbl = after ? parent.insert_child_after("w:tbl", after) : parent.prepend_child("w:tbl");
    pugi::xml_node standIn = tbl.append_child(pugi::node_pi);
    standIn.set_name(StandInName);
    standIn.set_value(QByteArray::number(number).constData());
    return tbl;
}

QByteArray DeferredTables::renumbered(const QByteArray &text, int offset)
{
    if (offset == 0)
        return text;
    const QByteArrayView opening = standInOpening();
    QByteArray out;
    out.reserve(text.size() + 64);
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at)) {
        const qsizetype digits = at + opening.size();
        qsizetype end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        // With offset 5, number 3 becomes 8; the search then resumes past the old digits.
        out.append(QByteArrayView(text).sliced(copied, digits - copied));
        out.append(QByteArray::number(QByteArrayView(text).sliced(digits, end - digits).toLongLong() + offset));
        copied = end;
        at = end;
    }
    out.append(QByteArrayView(text).sliced(copied));
    return out;
}

void DeferredTables::materialize(pugi::xml_node root)
{
    if (tables_.empty())
        return;
    for (pugi::xml_node standIn : nodesMatching(root, isStandIn)) {
        pugi::xml_node tbl = standIn.parent();
        const PackedTable *packed = table(std::strtoull(standIn.value(), nullptr, 10));
        tbl.remove_child(standIn);
        // A number no table has leaves an empty w:tbl.
        if (packed)
            appendTableContent(tbl, renderPackedTable(*packed));
    }
    tables_.clear();
}

} // namespace drellow::docx
