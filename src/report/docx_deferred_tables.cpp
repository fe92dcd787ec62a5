#include "report/docx_deferred_tables.h"

#include <algorithm>
#include <cstring>
#include "report/docx_table_xml.h"

namespace drellow::docx {

namespace {

constexpr char StandInName[] = "drellow-table";
constexpr char StandInOpen[] = "<?drellow-table ";
constexpr qsizetype StandInOpenLength = sizeof StandInOpen - 1;

bool isStandIn(pugi::xml_node node)
{
    return node.type() == pugi::node_pi && std::strcmp(node.name(), StandInName) == 0;
}

// pugixml writes in pieces of a few kilobytes. They go into one array, which grows in place
// (reserve reallocates) rather than by copying into fresh memory at every step; a stand-in
// is replaced by its table as soon as it is complete, so the tables are copied once.
class SplicingWriter : public pugi::xml_writer {
public:
    explicit SplicingWriter(const std::vector<QByteArray> &tables) : tables_(tables) {}

    void write(const void *data, size_t size) override
    {
        append(static_cast<const char *>(data), qsizetype(size));
        if (!tables_.empty())
            splice();
    }

    QByteArray bytes;

private:
    void append(const char *data, qsizetype size)
    {
        const qsizetype needed = bytes.size() + size;
        if (needed > bytes.capacity())
            bytes.reserve(std::max(needed, 2 * bytes.capacity()));
        bytes.append(data, size);
    }

    void splice()
    {
        for (;;) {
            const qsizetype start = bytes.indexOf(StandInOpen, scanFrom_);
            if (start < 0) {
                // A stand-in may have begun in the last few bytes.
                scanFrom_ = std::max(scanFrom_, bytes.size() - StandInOpenLength + 1);
                return;
            }
            const qsizetype close = bytes.indexOf("?>", start + StandInOpenLength);
            if (close < 0) {
                scanFrom_ = start;   // the rest comes with the next piece
                return;
            }
            const qsizetype numberAt = start + StandInOpenLength;
            const size_t number = QByteArrayView(bytes).sliced(numberAt, close - numberAt).toULongLong();
            const QByteArray rest = bytes.sliced(close + 2);
            bytes.truncate(start);
            if (number < tables_.size())
                append(tables_[number].constData(), tables_[number].size());
            append(rest.constData(), rest.size());
            scanFrom_ = bytes.size() - rest.size();
        }
    }

    const std::vector<QByteArray> &tables_;
    qsizetype scanFrom_ = 0;
};

} // namespace

int DeferredTables::add(QByteArray content)
{
    contents_.push_back(std::move(content));
    return int(contents_.size() - 1);
}

pugi::xml_node DeferredTables::insertStandIn(pugi::xml_node parent, pugi::xml_node after, int number) const
{
    pugi::xml_node tbl = after ? parent.insert_child_after("w:tbl", after) : parent.prepend_child("w:tbl");
    pugi::xml_node standIn = tbl.append_child(pugi::node_pi);
    standIn.set_name(StandInName);
    standIn.set_value(QByteArray::number(number).constData());
    return tbl;
}

void DeferredTables::materialize(pugi::xml_node root)
{
    if (contents_.empty())
        return;
    std::vector<pugi::xml_node> standIns;
    for (pugi::xml_node node = root.first_child(); node;) {
        if (isStandIn(node))
            standIns.push_back(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling())
            node = node.parent();
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
    for (pugi::xml_node standIn : standIns) {
        pugi::xml_node tbl = standIn.parent();
        const size_t number = std::strtoull(standIn.value(), nullptr, 10);
        tbl.remove_child(standIn);
        if (number < contents_.size())
            appendTableContent(tbl, contents_[number]);
    }
    contents_.clear();
}

QByteArray DeferredTables::serialize(const pugi::xml_document &doc) const
{
    SplicingWriter writer(contents_);
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(writer.bytes);
}

} // namespace drellow::docx
