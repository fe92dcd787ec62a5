/*
 * Moves stretches of body elements out of the pugixml tree into byte strings and back again.
 * freeze prints the elements and removes them, insert takes text made elsewhere, and both hand it
 * to keep, which stores it in texts_ and records its number in a processing instruction left in
 * the body. That number is the only link between tree and text, so slots keep their places until
 * thaw puts the elements back and clears the list. In between, editParagraphs and read parse text
 * into short-lived documents, leaving the main tree as it is.
 */
#include "report/docx_frozen_sections.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include "report/docx_xml.h"

namespace drellow::docx {

namespace {

constexpr char StandInName[] = "drellow-section";

// As the document was read, and with the stand-ins of packed tables kept.
constexpr unsigned FragmentParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment | pugi::parse_pi;

// As MainPartStream writes each child of the body.
void print(pugi::xml_node node, QByteArray &out)
{
    // Raw format puts no indentation or line breaks between elements. Output is appended, so
    // freeze can gather several nodes in one text.
    ByteArrayXmlWriter writer(out);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

bool parse(QByteArrayView text, pugi::xml_document &into)
{
    // Fragment parsing accepts several top-level nodes, as a kept text may have. load_buffer works
    // on its own copy, so the kept bytes stay unchanged.
    return bool(into.load_buffer(text.data(), size_t(text.size()), FragmentParseOptions, pugi::encoding_utf8));
}

// Calls found(begin, end) for the bytes of every w:p element of xml (as printed above) that is
// not inside another, in order. Comments, CDATA, processing instructions and quoted attribute
// values are stepped over whole, so nothing in them is taken for a tag.
template <typename Found>
void forEachOutermostParagraph(QByteArrayView xml, Found found)
{
    const auto at = [&](qsizetype i, QByteArrayView what) {
        return xml.size() - i >= what.size() && std::memcmp(xml.data() + i, what.data(), size_t(what.size())) == 0;
    };
    const auto after = [&](qsizetype from, QByteArrayView end) {
        const qsizetype i = xml.indexOf(end, from);
        return i < 0 ? qsizetype(-1) : i + end.size();
    };
    // depth counts the open w:p elements and start is where the outermost one began. With a text
    // box paragraph inside another, depth runs 1, 2, 1, 0 and found is called once, for the outer
    // one.
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = xml.indexOf('<'); i >= 0 && i < xml.size(); i = xml.indexOf('<', i)) {
        if (at(i, "<!--")) {
            i = after(i + 4, "-->");
        } else if (at(i, "<![CDATA[")) {
            i = after(i + 9, "]]>");
        } else if (at(i, "<?") || at(i, "<!")) {
            i = after(i + 2, ">");
        } else if (at(i, "</")) {
            const qsizetype end = after(i, ">");
            if (end - i == 6 && at(i, "</w:p>") && depth > 0 && --depth == 0)
                found(start, end);
            i = end;
        } else {
            qsizetype j = i + 1;
            while (j < xml.size() && xml[j] != '>' && xml[j] != '/' && xml[j] != ' ' && xml[j] != '\t'
                   && xml[j] != '\n' && xml[j] != '\r')
                ++j;
            // The name ends at j, so "<w:p" gives j - i == 4, while "<w:pPr" gives 6 and is not
            // taken for a paragraph.
            const bool paragraph = j - i == 4 && xml[i + 1] == 'w' && xml[i + 2] == ':' && xml[i + 3] == 'p';
            char quote = 0;
            // quote holds the mark that opened the current attribute value. Until the same mark
            // returns, a '>' or the other kind of quote belongs to the value and does not end the
            // tag.
            for (; j < xml.size() && (quote || xml[j] != '>'); ++j)
                if (xml[j] == '"' || xml[j] == '\'')
                    quote = quote == xml[j] ? 0 : (quote ? quote : xml[j]);
            if (j >= xml.size())
                return;
            // j stands on the closing '>', so a '/' just before it means an element without an end
            // tag; it must leave depth alone.
            const bool empty = xml[j - 1] == '/';
            if (paragraph && depth == 0 && empty)
                found(i, j + 1);
            else if (paragraph && !empty && depth++ == 0)
                start = i;
            i = j + 1;
        }
    }
}

// The letter a block element's kind is kept as in a stand-in, and back.
char blockLetter(const char *name)
{
    if (!name)
        return 0;
    return std::strcmp(name, "w:p") == 0 ? 'p' : std::strcmp(name, "w:tbl") == 0 ? 't'
         : std::strcmp(name, "w:sdt") == 0 ? 's' : 0;
}

// '-' and unknown letters give null, which blockLetter turns into 0, so "no block" survives the
// way there and back.
const char *blockName(char letter)
{
    switch (letter) {
    case 'p': return "w:p";
    case 't': return "w:tbl";
    case 's': return "w:sdt";
    default: return nullptr;
    }
}

// What a stand-in says: the texts [begin, end) and the edge letters.
struct StandInValue {
    qsizetype begin = 0;
    qsizetype end = 0;
    // '-' stands for an edge with no block element known.
    char first = '-';
    char last = '-';
};

// Always the same length, so that rewriting it reuses the library's string in place.
void writeValue(pugi::xml_node standIn, const StandInValue &v)
{
    char text[64];
    // Texts 12 to 14 with a paragraph first and a table last give "0000000012 0000000015 p t", 25
    // characters; the length holds for numbers of up to ten digits.
    std::snprintf(text, sizeof text, "%010lld %010lld %c %c", static_cast<long long>(v.begin),
                  static_cast<long long>(v.end), v.first, v.last);
    standIn.set_value(text);
}

std::optional<StandInValue> readValue(pugi::xml_node standIn)
{
    if (!FrozenSections::isStandIn(standIn))
        return std::nullopt;
    long long begin = 0;
    long long end = 0;
    char first = 0;
    char last = 0;
    // %lld reads the zero-padded numbers as decimal, and the space before each %c skips the
    // separator so that the letter itself is read.
    if (std::sscanf(standIn.value(), "%lld %lld %c %c", &begin, &end, &first, &last) != 4)
        return std::nullopt;
    return StandInValue{qsizetype(begin), qsizetype(end), first, last};
}

} // namespace

bool FrozenSections::isStandIn(pugi::xml_node node)
{
    // A null node has another type and gives false, so callers may pass a sibling that does not
    // exist.
    return node.type() == pugi::node_pi && std::strcmp(node.name(), StandInName) == 0;
}

const char *FrozenSections::edgeBlock(pugi::xml_node standIn, bool first)
{
    const auto value = readValue(standIn);
    return value ? blockName(first ? value->first : value->last) : nullptr;
}

pugi::xml_node FrozenSections::freeze(pugi::xml_node first, pugi::xml_node stop)
{
    QByteArray text;
    char firstBlock = 0;
    char lastBlock = 0;
    // Taken before the loop, which removes first from the tree.
    pugi::xml_node parent = first.parent();
    for (pugi::xml_node node = first; node && node != stop;) {
        const pugi::xml_node next = node.next_sibling();
        if (const auto inner = readValue(node)) {
            // A stand-in inside the stretch: its texts are taken into this one.
            firstBlock = firstBlock ? firstBlock : blockLetter(blockName(inner->first));
            lastBlock = inner->last != '-' ? inner->last : lastBlock;
            for (qsizetype i = inner->begin; i < inner->end && i < qsizetype(texts_.size()); ++i)
                text += std::exchange(texts_[size_t(i)], QByteArray());
        } else {
            if (const char letter = node.type() == pugi::node_element ? blockLetter(node.name()) : 0) {
                firstBlock = firstBlock ? firstBlock : letter;
                lastBlock = letter;
            }
            print(node, text);
        }
        parent.remove_child(node);
        node = next;
    }
    if (text.isEmpty())
        return {};
    return keep(parent, stop, std::move(text), firstBlock, lastBlock);
}

pugi::xml_node FrozenSections::keep(pugi::xml_node parent, pugi::xml_node stop, QByteArray text, char firstBlock,
                                    char lastBlock)
{
    texts_.push_back(std::move(text));
    const auto number = qsizetype(texts_.size() - 1);

    // Right after the stand-in of the texts before it, the stand-in grows.
    pugi::xml_node previous = stop ? stop.previous_sibling() : parent.last_child();
    if (auto value = readValue(previous); value && value->end == number) {
        value->end = number + 1;
        // A text without block elements leaves the earlier last block as the edge.
        value->last = lastBlock ? lastBlock : value->last;
        writeValue(previous, *value);
        return previous;
    }
    pugi::xml_node standIn = stop ? parent.insert_child_before(pugi::node_pi, stop) : parent.append_child(pugi::node_pi);
    standIn.set_name(StandInName);
    writeValue(standIn, {number, number + 1, firstBlock ? firstBlock : '-', lastBlock ? lastBlock : '-'});
    return standIn;
}

void FrozenSections::insert(pugi::xml_node parent, pugi::xml_node before, QByteArray text, const char *first,
                            const char *last)
{
    if (!text.isEmpty())
        keep(parent, before, std::move(text), blockLetter(first), blockLetter(last));
}

std::pair<qsizetype, qsizetype> FrozenSections::texts(pugi::xml_node standIn) const
{
    const auto value = readValue(standIn);
    if (!value)
        return {0, 0};
    const auto count = qsizetype(texts_.size());
    // Clamping begin first and then end against it keeps the range ordered and inside texts_: [5,
    // 9) with 7 texts becomes [5, 7).
    const qsizetype begin = std::clamp<qsizetype>(value->begin, 0, count);
    return {begin, std::clamp<qsizetype>(value->end, begin, count)};
}

void FrozenSections::editParagraphs(pugi::xml_node standIn, const std::optional<std::vector<QByteArray>> &needles,
                                    const std::function<bool(pugi::xml_node paragraph)> &edit)
{
    const auto [begin, end] = texts(standIn);
    std::vector<qsizetype> hits;   // where the needles are, in order
    for (qsizetype i = begin; i < end; ++i) {
        // A reference into texts_, held while edit runs; edit must not freeze or insert here,
        // since a growing vector may move its elements.
        QByteArray &text = texts_[size_t(i)];
        hits.clear();
        if (needles) {
            for (const QByteArray &needle : *needles)
                for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1))
                    hits.push_back(at);
            if (hits.empty())
                continue;
            // Hits were collected needle by needle; the single forward walk below needs them by
            // position.
            std::sort(hits.begin(), hits.end());
        }
        // The paragraphs written anew go in afterwards, the last first, into the text where it
        // is: a text rebuilt elsewhere would leave its old place free among the texts kept, in
        // pieces too small for what the document needs next.
        std::vector<std::tuple<qsizetype, qsizetype, QByteArray>> rewritten;
        size_t hit = 0;
        forEachOutermostParagraph(text, [&](qsizetype from, qsizetype to) {
            while (hit < hits.size() && hits[hit] < from)
                ++hit;
            // With hits at 40 and 900, paragraphs [0, 300) and [600, 1000) are parsed and [300,
            // 600) is passed over.
            if (needles && (hit == hits.size() || hits[hit] >= to))
                return;
            const QByteArrayView xml = QByteArrayView(text).sliced(from, to - from);
            pugi::xml_document scratch;
            if (!parse(xml, scratch) || !edit(scratch.first_child()))
                return;
            QByteArray paragraph;
            print(scratch.first_child(), paragraph);
            rewritten.emplace_back(from, to, std::move(paragraph));
        });
        // The offsets were measured in the unchanged text. Replacing [500, 600) before [100, 200)
        // leaves the earlier offsets valid even if the lengths change.
        for (auto it = rewritten.rbegin(); it != rewritten.rend(); ++it)
            text.replace(std::get<0>(*it), std::get<1>(*it) - std::get<0>(*it), std::get<2>(*it));
    }
}

void FrozenSections::read(pugi::xml_node standIn, QByteArrayView needle,
                          const std::function<void(pugi::xml_node root)> &look) const
{
    const auto [begin, end] = texts(standIn);
    for (qsizetype i = begin; i < end; ++i) {
        pugi::xml_document scratch;
        // The byte search comes first because parsing a whole section costs far more. The root
        // passed to look lives only for that call.
        if (texts_[size_t(i)].contains(needle) && parse(texts_[size_t(i)], scratch))
            look(scratch);
    }
}

void FrozenSections::thaw(pugi::xml_node root)
{
    if (texts_.empty())
        return;
    for (pugi::xml_node standIn : nodesMatching(root, isStandIn)) {
        const auto [begin, end] = texts(standIn);
        for (qsizetype i = begin; i < end; ++i) {
            pugi::xml_document scratch;
            if (parse(texts_[size_t(i)], scratch))
                for (pugi::xml_node node : scratch.children())
                    standIn.parent().insert_copy_before(node, standIn);
        }
        standIn.parent().remove_child(standIn);
    }
    texts_.clear();
}

} // namespace drellow::docx
