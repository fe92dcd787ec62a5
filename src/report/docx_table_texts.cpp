/*
 * Keeps the XML of written tables outside the pugixml tree. Each text gets a number, and a w:tbl
 * holding only a processing instruction with that number stands in the tree. The text then comes
 * back in one of two ways: materialize turns it into elements, while withTables splices it into
 * the serialised bytes and leaves the tree alone.
 */
#include "report/docx_table_texts.h"

#include <cstring>
#include "report/docx_table_xml.h"
#include "report/docx_xml.h"

namespace drellow::docx {

namespace {

// Must agree with PlaceholderOpen, which is this name as serialised.
constexpr char PlaceholderName[] = "drellow-table";
constexpr char PlaceholderOpen[] = "<?drellow-table ";

bool isPlaceholder(pugi::xml_node node)
{
    return node.type() == pugi::node_pi && std::strcmp(node.name(), PlaceholderName) == 0;
}

} // namespace

// The number is the index in texts_, valid until materialize clears them.
int TableTexts::add(QByteArray xml)
{
    texts_.push_back(std::move(xml));
    return int(texts_.size() - 1);
}

// With a null after, the table becomes parent's first child.
pugi::xml_node TableTexts::insertPlaceholder(pugi::xml_node parent, pugi::xml_node after, int number) const
{
    pugi::xml_node tbl = after ? parent.insert_child_after("w:tbl", after) : parent.prepend_child("w:tbl");
    pugi::xml_node placeholder = tbl.append_child(pugi::node_pi);
    placeholder.set_name(PlaceholderName);
    placeholder.set_value(QByteArray::number(number).constData());
    return tbl;
}

void TableTexts::materialize(pugi::xml_node root)
{
    if (texts_.empty())
        return;
    for (pugi::xml_node placeholder : nodesMatching(root, isPlaceholder)) {
        pugi::xml_node tbl = placeholder.parent();
        // Read before remove_child frees the node.
        const unsigned long long number = std::strtoull(placeholder.value(), nullptr, 10);
        tbl.remove_child(placeholder);
        if (number < texts_.size())
            appendTableContent(tbl, texts_[number]);
    }
    // Drops every text, so root must cover all placeholders still in use.
    texts_.clear();
}

QByteArray TableTexts::withTables(const QByteArray &serialised) const
{
    if (texts_.empty())
        return serialised;
    // "<?" is written for processing instructions only (a '<' in text or attributes is escaped).
    const QByteArrayView opening(PlaceholderOpen, sizeof PlaceholderOpen - 1);
    QByteArray out;
    qsizetype total = serialised.size();
    for (const QByteArray &text : texts_)
        total += text.size();
    out.reserve(total);
    qsizetype copied = 0;
    // In "<w:tbl><?drellow-table 3?></w:tbl>" at is 7, the digits start at 23, close is 24 and
    // copying resumes at 26.
    for (qsizetype at = serialised.indexOf(opening); at >= 0; at = serialised.indexOf(opening, copied)) {
        const qsizetype close = serialised.indexOf("?>", at + opening.size());
        if (close < 0)
            break;
        out.append(QByteArrayView(serialised).sliced(copied, at - copied));
        bool ok = false;
        const qsizetype digits = at + opening.size();
        const unsigned long long number = QByteArrayView(serialised).sliced(digits, close - digits).toULongLong(&ok);
        if (ok && number < texts_.size())
            out.append(texts_[number]);
        copied = close + 2;
    }
    out.append(QByteArrayView(serialised).sliced(copied));
    return out;
}

} // namespace drellow::docx
