#include "report/docx_block.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <QRegularExpression>
#include "report/docx_xml.h"

using namespace Qt::StringLiterals;

namespace drellow::docx {

namespace {

// The bookmarks inside a copied element and the paragraph and text ids of it and its
// content go: they must stay unique.
void dropIdentifiers(pugi::xml_node copy)
{
    std::vector<pugi::xml_node> bookmarks;
    for (pugi::xml_node node = copy; node; node = nextInTree(node, copy)) {
        if (node.type() == pugi::node_element) {
            if (node != copy && (is(node, "w:bookmarkStart") || is(node, "w:bookmarkEnd")))
                bookmarks.push_back(node);
            node.remove_attribute("w14:paraId");
            node.remove_attribute("w14:textId");
        }
    }
    for (pugi::xml_node bookmark : bookmarks)
        bookmark.parent().remove_child(bookmark);
}

// The child of body that holds node (node itself when it is one), or null.
pugi::xml_node topLevel(pugi::xml_node body, pugi::xml_node node)
{
    while (node && node.parent() != body)
        node = node.parent();
    return node;
}

// The steps of one expansion, in the order they must run: the end marker is cut first, so
// the start marker's position stays valid when both share a paragraph; the block is kept as
// cut before joining, which moves the block's first paragraph's runs away, and every copy is
// taken from that.
class BlockExpander {
public:
    explicit BlockExpander(pugi::xml_node body) : body_(body) {}

    // A marker in a body paragraph cuts it in two; a marker inside a table leaves the
    // table whole, as the block's first or last element.
    void cutAtEnd(const MarkerPlace &end);
    void cutAtStart(const MarkerPlace &start);
    void removeTail();
    std::vector<pugi::xml_node> blockElements() const;
    void keepPristine(const std::vector<pugi::xml_node> &block, const QStringList &prefixes);
    std::vector<pugi::xml_node> numberedCopy(const QString &prefix);
    pugi::xml_node join(const std::vector<pugi::xml_node> &piece);
    void numberDrawings(pugi::xml_node root);
    pugi::xml_node pristine() const { return pristine_; }
    void finish();

private:
    pugi::xml_node body_;
    pugi::xml_node sectPr_;       // the final section properties, which stay
    pugi::xml_node blockFirst_;
    pugi::xml_node blockLast_;    // last body element of the block
    bool lastIsOpen_ = false;     // it is a paragraph cut at the end marker
    bool startInBody_ = false;    // the block starts with the rest of a cut paragraph
    pugi::xml_node open_;         // the paragraph the next piece's first paragraph joins
    pugi::xml_document pristine_; // the block as cut, the source of every copy
    bool placeholder_ = false;    // its markers are numbered with the placeholder
    unsigned nextDrawingId_ = 1;
};

void BlockExpander::cutAtEnd(const MarkerPlace &end)
{
    const Cursor cursor = replaceRange(paragraphText(end.paragraph), end.pos, end.length, QString());
    if (end.paragraph.parent() == body_) {
        splitParagraph(cursor);
        blockLast_ = end.paragraph;
        lastIsOpen_ = true;
    } else {
        blockLast_ = topLevel(body_, end.paragraph);
    }
}

void BlockExpander::cutAtStart(const MarkerPlace &start)
{
    const Cursor cursor = replaceRange(paragraphText(start.paragraph), start.pos, start.length, QString());
    startInBody_ = start.paragraph.parent() == body_;
    if (startInBody_) {
        open_ = start.paragraph;
        blockFirst_ = owningParagraph(splitParagraph(cursor));
        if (start.paragraph == blockLast_)
            blockLast_ = blockFirst_;   // start and end shared a paragraph
    } else {
        blockFirst_ = topLevel(body_, start.paragraph).next_sibling();
    }
    sectPr_ = finalSectionProperties(body_);
}

void BlockExpander::removeTail()
{
    for (pugi::xml_node node = blockLast_.next_sibling(); node;) {
        pugi::xml_node next = node.next_sibling();
        if (node != sectPr_)
            body_.remove_child(node);
        node = next;
    }
}

std::vector<pugi::xml_node> BlockExpander::blockElements() const
{
    std::vector<pugi::xml_node> block;
    if (!blockFirst_)
        return block;
    for (pugi::xml_node node = blockFirst_; node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && node != sectPr_)
            block.push_back(node);
        if (node == blockLast_)
            break;
    }
    return block;
}

namespace {

// What the pristine block's markers are numbered with: a private-use character of the last
// plane, which writing a text keeps; a block that holds it already is numbered copy by copy.
const QString &numberPlaceholder()
{
    static const QString placeholder = u"\U0010FFFD"_s;
    return placeholder;
}
constexpr char NumberPlaceholderUtf8[] = "\xF4\x8F\xBF\xBD";

// Whether a prefix can be put in place of the placeholder byte for byte and give what writing
// it through the paragraph would: no line break, blank or character writing drops.
bool insertsAsIs(const QString &prefix)
{
    static const QRegularExpression blank(u"\\s"_s);
    return keepsEveryCharacter(prefix, false) && !prefix.contains(blank) && !prefix.contains(numberPlaceholder());
}

// Every "【*" of the element's paragraphs replaced by text.
void numberMarkers(pugi::xml_node element, const QString &text)
{
    static const QString open = u"【*"_s;
    for (pugi::xml_node p : paragraphsOf(element))
        replaceInParagraph(p, open, text, nullptr);
}

// The placeholder in every text of the element becomes prefix.
void replacePlaceholder(pugi::xml_node element, const QByteArray &prefix)
{
    for (pugi::xml_node node = element; node; node = nextInTree(node, element)) {
        if (!textHolds(node, NumberPlaceholderUtf8))
            continue;
        QByteArray value(node.value());
        value.replace(NumberPlaceholderUtf8, prefix);
        node.set_value(value.constData());
    }
}

} // namespace

void BlockExpander::keepPristine(const std::vector<pugi::xml_node> &block, const QStringList &prefixes)
{
    for (pugi::xml_node node : block)
        pristine_.append_copy(node);
    // The markers are found once, in the pristine block, and numbered with a placeholder that
    // each copy turns into its prefix: finding them in every copy was much of a copy's cost.
    placeholder_ = std::all_of(prefixes.begin(), prefixes.end(), insertsAsIs)
                   && !anyTextHolds(pristine_, NumberPlaceholderUtf8);
    if (!placeholder_)
        return;
    for (pugi::xml_node node : pristine_.children()) {
        numberMarkers(node, numberPlaceholder());
        dropIdentifiers(node);
    }
}

// Every marker of the copy is numbered; bookmarks and identifiers must stay unique.
std::vector<pugi::xml_node> BlockExpander::numberedCopy(const QString &prefix)
{
    std::vector<pugi::xml_node> copy;
    for (pugi::xml_node node : pristine_.children())
        copy.push_back(sectPr_ ? body_.insert_copy_before(node, sectPr_) : body_.append_copy(node));
    const QByteArray utf8 = prefix.toUtf8();
    for (pugi::xml_node c : copy) {
        if (placeholder_) {
            replacePlaceholder(c, utf8);
        } else {
            numberMarkers(c, prefix);
            dropIdentifiers(c);
        }
    }
    return copy;
}

// Appends one piece (already in the body, in order) behind the open paragraph, joining the
// open paragraph with the piece's first paragraph as their texts would join. Returns the
// paragraph that took the first paragraph's content (the piece's first element is then gone),
// or null.
pugi::xml_node BlockExpander::join(const std::vector<pugi::xml_node> &piece)
{
    if (piece.empty())
        return {};
    pugi::xml_node first = piece.front();
    pugi::xml_node joined;
    if (startInBody_ && open_) {
        if (isBlank(open_)) {
            body_.remove_child(open_);
        } else {
            for (pugi::xml_node node = first.first_child(); node;) {
                pugi::xml_node next = node.next_sibling();
                if (!is(node, "w:pPr"))
                    open_.append_move(node);
                node = next;
            }
            body_.remove_child(first);
            if (piece.size() == 1)
                return open_;   // open stays open: it is also the piece's last paragraph
            joined = open_;
        }
    }
    open_ = lastIsOpen_ ? piece.back() : pugi::xml_node();
    return joined;
}

// Drawings need unique ids across the document: they are numbered in document order as the
// body grows (everything before the copies first, then each copy as it is made).
void BlockExpander::numberDrawings(pugi::xml_node root)
{
    for (const pugi::xpath_node &x : root.select_nodes(".//wp:docPr"))
        x.node().attribute("id").set_value(nextDrawingId_++);
}

void BlockExpander::finish()
{
    // The body's last paragraph goes when blank, but not when it is all the body holds.
    if (open_ && open_.previous_sibling() && blankParagraphMayGo(open_))
        body_.remove_child(open_);
    // A body keeps at least one paragraph.
    if (!body_.child("w:p") && !body_.child("w:tbl")) {
        if (sectPr_)
            body_.insert_child_before("w:p", sectPr_);
        else
            body_.append_child("w:p");
    }
}

} // namespace

std::int64_t blockNodeCount(pugi::xml_node body, const MarkerPlace &start, const MarkerPlace &end)
{
    const pugi::xml_node last = topLevel(body, end.paragraph);
    std::int64_t count = 0;
    for (pugi::xml_node element = topLevel(body, start.paragraph); element; element = element.next_sibling()) {
        for (pugi::xml_node node = element; node; node = nextInTree(node, element))
            ++count;
        if (element == last)
            break;
    }
    return count;
}

void expandBlock(pugi::xml_node body, const MarkerPlace &start, const MarkerPlace &end, const QStringList &copyPrefixes)
{
    BlockExpander expander(body);
    expander.cutAtEnd(end);
    expander.cutAtStart(start);
    expander.removeTail();
    const std::vector<pugi::xml_node> block = expander.blockElements();
    if (!copyPrefixes.isEmpty())
        expander.keepPristine(block, copyPrefixes);
    expander.join(block);
    expander.numberDrawings(body);
    for (const QString &prefix : copyPrefixes) {
        const std::vector<pugi::xml_node> copy = expander.numberedCopy(prefix);
        for (pugi::xml_node element : copy)
            expander.numberDrawings(element);
        expander.join(copy);
    }
    expander.finish();
}

} // namespace drellow::docx
