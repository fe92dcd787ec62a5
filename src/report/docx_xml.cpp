#include "report/docx_xml.h"

#include <optional>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace drellow::docx {

bool is(pugi::xml_node node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

namespace {

// What an element is to the visible text of the paragraph holding it. Every element of every
// paragraph is asked this each time a text is read, so the names are looked up once in a table
// rather than compared one after the other.
enum class TextRole : quint8 {
    Container,   // its children are looked into
    Text,        // w:t: its characters are the text
    Skipped,     // its content is not part of the visible text
    Tab,         // one character no search can cross: a tab,
    Break,       // a line break,
    Object,      // or an object
    FieldMark,   // a field's begin/separate/end mark: no character, but not looked into
};

TextRole textRole(pugi::xml_node node)
{
    static const std::unordered_map<std::string_view, TextRole> roles = [] {
        std::unordered_map<std::string_view, TextRole> map;
        map.emplace("w:t", TextRole::Text);
        for (const char *name : {"w:pPr", "w:rPr", "w:del", "w:moveFrom", "w:instrText", "w:delText",
                                 "w:delInstrText", "mc:Fallback", "w:sdtPr", "w:sdtEndPr", "w:fldData",
                                 "w:tblPr", "w:trPr", "w:tcPr"})
            map.emplace(name, TextRole::Skipped);
        for (const char *name : {"w:tab", "w:ptab"})
            map.emplace(name, TextRole::Tab);
        for (const char *name : {"w:br", "w:cr"})
            map.emplace(name, TextRole::Break);
        for (const char *name : {"w:drawing", "w:pict", "w:object", "w:sym", "w:noBreakHyphen",
                                 "w:softHyphen", "w:footnoteReference", "w:endnoteReference", "w:p", "w:tbl"})
            map.emplace(name, TextRole::Object);
        map.emplace("w:fldChar", TextRole::FieldMark);
        return map;
    }();
    const auto it = roles.find(std::string_view(node.name()));
    return it == roles.end() ? TextRole::Container : it->second;
}

// A loop, not recursion: a template may nest elements as deep as its author likes.
void collectText(pugi::xml_node root, ParagraphText &out)
{
    pugi::xml_node child = root.first_child();
    while (child) {
        bool descend = false;
        if (child.type() == pugi::node_element) {
            const auto barrier = [&out](QChar c) {
                out.pieces.push_back({pugi::xml_node(), int(out.text.size()), 1});
                out.text += c;
            };
            switch (textRole(child)) {
            case TextRole::Container:
                descend = true;
                break;
            case TextRole::Text: {
                const QString text = textOf(child);
                out.pieces.push_back({child, int(out.text.size()), int(text.size())});
                out.text += text;
                break;
            }
            case TextRole::Skipped:
                break;
            case TextRole::Tab:
                barrier(u'\t');
                break;
            case TextRole::Break:
                barrier(u'\v');
                break;
            case TextRole::Object:
                barrier(u'\x01');
                break;
            case TextRole::FieldMark:
                // Zero width in Word's text; not looked into, so nothing in it is read as text.
                break;
            }
        }
        child = descend && child.first_child() ? child.first_child() : nextSkippingChildren(child, root);
    }
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// True when the UTF-8 text holds a character XML 1.0 does not allow (a control character,
// an encoded surrogate, U+FFFE or U+FFFF).
bool needsCleaning(const char *text)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r')
            return true;
        if (*p == 0xED && (p[1] & 0xE0) == 0xA0)
            return true;
        if (*p == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
            return true;
    }
    return false;
}

void removeIfEmptyRun(pugi::xml_node run)
{
    if (!is(run, "w:r"))
        return;
    for (pugi::xml_node child = run.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && !is(child, "w:rPr"))
            return;
    run.parent().remove_child(run);
}

void copyAttributes(pugi::xml_node from, pugi::xml_node to)
{
    for (pugi::xml_attribute a = from.first_attribute(); a; a = a.next_attribute()) {
        // Identifiers that must stay unique in the document are not copied.
        if (std::strcmp(a.name(), "w14:paraId") == 0 || std::strcmp(a.name(), "w14:textId") == 0)
            continue;
        to.append_attribute(a.name()) = a.value();
    }
}

// A shallow copy of element inserted after it: attributes and property children (w:rPr,
// w:pPr, w:sdtPr ...), no content.
pugi::xml_node cloneShell(pugi::xml_node element)
{
    pugi::xml_node clone = element.parent().insert_child_after(element.name(), element);
    copyAttributes(element, clone);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char *name = child.name();
        const size_t len = std::strlen(name);
        if (len > 2 && std::strcmp(name + len - 2, "Pr") == 0)
            clone.append_copy(child);
    }
    return clone;
}

void moveFrom(pugi::xml_node first, pugi::xml_node target)
{
    for (pugi::xml_node node = first; node;) {
        pugi::xml_node next = node.next_sibling();
        target.append_move(node);
        node = next;
    }
}

} // namespace

QString textOf(pugi::xml_node t)
{
    return QString::fromUtf8(t.child_value());
}

void setText(pugi::xml_node t, const QString &text)
{
    const QByteArray utf8 = xmlUtf8(text, true);
    pugi::xml_node data = t.first_child();
    // An emptied text keeps no data node: written as <w:t/>, it reads back as the same tree.
    if (!data || data.type() != pugi::node_pcdata || utf8.isEmpty()) {
        while (t.first_child())
            t.remove_child(t.first_child());
        data = utf8.isEmpty() ? pugi::xml_node() : t.append_child(pugi::node_pcdata);
    }
    if (data)
        data.set_value(utf8.constData());
    // Only where it is needed: the attribute on every text would be a good part of a large
    // report's tree.
    if (needsPreservedSpace(utf8) && !t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

bool needsPreservedSpace(QByteArrayView utf8)
{
    const auto isXmlBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    return utf8.isEmpty() || std::any_of(utf8.begin(), utf8.end(), isXmlBlank);
}

bool isOn(pugi::xml_attribute attribute)
{
    const char *value = attribute.value();
    return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0 || std::strcmp(value, "on") == 0;
}

ParagraphText paragraphText(pugi::xml_node paragraph)
{
    ParagraphText out;
    collectText(paragraph, out);
    return out;
}

bool isBlank(pugi::xml_node paragraph)
{
    return paragraphText(paragraph).text.isEmpty();
}

bool blankParagraphMayGo(pugi::xml_node paragraph)
{
    if (!isBlank(paragraph) || paragraph.child("w:pPr").child("w:sectPr"))
        return false;
    pugi::xml_node previous = paragraph.previous_sibling();
    while (previous && !(previous.type() == pugi::node_element
                         && (is(previous, "w:p") || is(previous, "w:tbl") || is(previous, "w:sdt"))))
        previous = previous.previous_sibling();
    return !previous || !is(previous, "w:tbl");
}

pugi::xml_node nextSkippingChildren(pugi::xml_node node, pugi::xml_node root)
{
    while (node && node != root && !node.next_sibling())
        node = node.parent();
    return (!node || node == root) ? pugi::xml_node() : node.next_sibling();
}

pugi::xml_node nextInTree(pugi::xml_node node, pugi::xml_node root)
{
    return node.first_child() ? node.first_child() : nextSkippingChildren(node, root);
}

void collectParagraphs(pugi::xml_node root, std::vector<pugi::xml_node> &out)
{
    pugi::xml_node node = root.first_child();
    while (node) {
        const bool element = node.type() == pugi::node_element && !is(node, "mc:Fallback");
        if (element && is(node, "w:p"))
            out.push_back(node);
        node = element && node.first_child() ? node.first_child() : nextSkippingChildren(node, root);
    }
}

bool textHolds(pugi::xml_node node, const char *bytes)
{
    return (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) && std::strstr(node.value(), bytes);
}

bool anyTextHolds(pugi::xml_node root, const char *bytes)
{
    for (pugi::xml_node node = root; node; node = nextInTree(node, root))
        if (textHolds(node, bytes))
            return true;
    return false;
}

std::vector<pugi::xml_node> paragraphsOf(pugi::xml_node root)
{
    std::vector<pugi::xml_node> paragraphs;
    if (is(root, "w:p"))
        paragraphs.push_back(root);
    collectParagraphs(root, paragraphs);
    return paragraphs;
}

// True when xmlText would keep every character: the common case, one scan and one copy.
bool keepsEveryCharacter(QStringView text, bool keepLiteralMarkers)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD) || c == 0x9 || c == 0xA || c == 0xD)
            continue;
        if (keepLiteralMarkers && c == LiteralMarkerOpen)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

QString xmlText(QStringView text, bool keepLiteralMarkers)
{
    if (keepsEveryCharacter(text, keepLiteralMarkers))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if ((keepLiteralMarkers && c.unicode() == LiteralMarkerOpen) || isXmlChar(c.unicode())) {
            out += c;
        }
    }
    return out;
}

QByteArray xmlUtf8(QStringView text, bool keepLiteralMarkers)
{
    return keepsEveryCharacter(text, keepLiteralMarkers) ? text.toUtf8() : xmlText(text, keepLiteralMarkers).toUtf8();
}

QString literalText(const QString &text)
{
    // Most values hold no bracket and no character XML forbids: they stay as they are, shared.
    if (!text.contains(QChar(MarkerOpenChar)) && keepsEveryCharacter(text, false))
        return text;
    // Forbidden characters go first, so a stand-in already in the text cannot pass as one.
    QString out = xmlText(text, false);
    out.replace(QChar(MarkerOpenChar), QChar(LiteralMarkerOpen));
    return out;
}

QString plainText(QString text)
{
    return text.replace(QChar(LiteralMarkerOpen), QChar(MarkerOpenChar));
}

void restoreLiteralMarkers(QByteArray &utf8)
{
    // Both are three bytes, so the text is changed in place; memchr finds the candidates.
    char *p = utf8.data();
    char *const end = p + utf8.size();
    while (end - p >= 3 && (p = static_cast<char *>(std::memchr(p, '\xEF', size_t(end - p - 2))))) {
        if (p[1] == '\xBF' && p[2] == '\xBF') {
            p[0] = '\xE3';
            p[1] = '\x80';
            p[2] = '\x90';
            p += 3;
        } else {
            ++p;
        }
    }
}

bool cleanTree(pugi::xml_node root, int maxDepth)
{
    int depth = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            if (needsCleaning(node.value()))
                node.set_value(xmlText(QString::fromUtf8(node.value()), false).toUtf8().constData());
        } else if (node.type() == pugi::node_element) {
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                if (needsCleaning(a.value()))
                    a.set_value(xmlText(QString::fromUtf8(a.value()), false).toUtf8().constData());
        }
        if (node.first_child()) {
            if (++depth > maxDepth)
                return false;
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
    return true;
}

pugi::xml_node owningParagraph(pugi::xml_node node)
{
    while (node && !is(node, "w:p"))
        node = node.parent();
    return node;
}

pugi::xml_node finalSectionProperties(pugi::xml_node body)
{
    pugi::xml_node last = body.last_child();
    while (last && last.type() != pugi::node_element)
        last = last.previous_sibling();
    return last && is(last, "w:sectPr") ? last : pugi::xml_node();
}

pugi::xml_node lastBodyElement(pugi::xml_node body)
{
    const pugi::xml_node sectPr = finalSectionProperties(body);
    pugi::xml_node last = sectPr ? sectPr.previous_sibling() : body.last_child();
    while (last && last.type() != pugi::node_element)
        last = last.previous_sibling();
    return last;
}

QStringList splitLines(const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return {text};   // shared, not copied: a cell's text is split for every cell of a report
    QStringList lines;
    forEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

Cursor replaceRange(const ParagraphText &paragraph, int pos, int length, const QString &text)
{
    Cursor cursor;
    const int end = pos + length;
    // Only the pieces from the one ending at or after pos to the one starting at end can be
    // touched: found by halving, not by walking a paragraph of thousands of pieces each time.
    const auto first = std::lower_bound(paragraph.pieces.begin(), paragraph.pieces.end(), pos,
                                        [](const Piece &piece, int p) { return piece.start + piece.length < p; });
    for (auto it = first; it != paragraph.pieces.end() && it->start <= end; ++it) {
        const Piece &piece = *it;
        const int pieceEnd = piece.start + piece.length;
        if (!piece.t)
            continue;
        const bool holdsStart = !cursor.t && pos >= piece.start && (pos < pieceEnd || (length == 0 && pos == pieceEnd));
        if (!holdsStart && (pieceEnd <= pos || piece.start >= end))
            continue;
        const QString old = textOf(piece.t);
        const int cutFrom = std::max(pos, piece.start) - piece.start;
        const int cutTo = std::min(end, pieceEnd) - piece.start;
        if (holdsStart) {
            setText(piece.t, old.left(cutFrom) + text + old.mid(cutTo));
            cursor = {piece.t, cutFrom + int(text.size())};
        } else {
            const QString rest = old.left(cutFrom) + old.mid(cutTo);
            if (rest.isEmpty()) {
                pugi::xml_node run = piece.t.parent();
                run.remove_child(piece.t);
                removeIfEmptyRun(run);
            } else {
                setText(piece.t, rest);
            }
        }
    }
    return cursor;
}

pugi::xml_node splitParagraph(const Cursor &cursor)
{
    pugi::xml_node t = cursor.t;
    pugi::xml_node paragraph = owningParagraph(t);
    const QString all = textOf(t);
    setText(t, all.left(cursor.offset));

    // The run is cut behind the w:t: a new run of the same format takes the rest of the text
    // and whatever followed the w:t inside the run.
    pugi::xml_node run = t.parent();
    pugi::xml_node run2 = cloneShell(run);
    pugi::xml_node t2 = run2.append_child("w:t");
    setText(t2, all.mid(cursor.offset));
    moveFrom(t.next_sibling(), run2);
    // run2 was inserted right after run, so moving run2 and its followers cuts every level.
    pugi::xml_node first = run2;
    while (first.parent() != paragraph) {
        pugi::xml_node container = first.parent();
        pugi::xml_node clone = cloneShell(container);
        // cloneShell copied property children; content moves in after them.
        moveFrom(first, clone);
        first = clone;
    }
    pugi::xml_node paragraph2 = paragraph.parent().insert_child_after("w:p", paragraph);
    copyAttributes(paragraph, paragraph2);
    // w:pPr is a paragraph's first child: looked up by name, a paragraph of thousands of runs
    // would be walked at every split.
    if (pugi::xml_node pPr = is(paragraph.first_child(), "w:pPr") ? paragraph.first_child() : pugi::xml_node()) {
        paragraph2.append_copy(pPr);
        // The section break belongs to the end of the original paragraph, now the second one.
        pPr.remove_child("w:sectPr");
    }
    moveFrom(first, paragraph2);
    return t2;
}

Cursor insertText(Cursor cursor, const QString &text)
{
    const QStringList lines = splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor = {splitParagraph(cursor), 0};
        if (!lines[i].isEmpty()) {
            const QString old = textOf(cursor.t);
            setText(cursor.t, old.left(cursor.offset) + lines[i] + old.mid(cursor.offset));
            cursor.offset += int(lines[i].size());
        }
    }
    return cursor;
}

bool editable(const ParagraphText &paragraph, int pos, int length)
{
    bool startInText = false;
    for (const Piece &piece : paragraph.pieces) {
        const int pieceEnd = piece.start + piece.length;
        if (pieceEnd <= pos || piece.start >= pos + length)
            continue;
        if (!piece.t)
            return false;
        if (piece.start <= pos)
            startInText = true;
    }
    return startInText;
}

int findEditable(const ParagraphText &paragraph, QStringView needle, int from)
{
    int pos = int(paragraph.text.indexOf(needle, from));
    while (pos >= 0 && !editable(paragraph, pos, int(needle.size())))
        pos = int(paragraph.text.indexOf(needle, pos + 1));
    return pos;
}

int replaceInParagraph(pugi::xml_node paragraph, const QString &needle, const QString &text,
                       std::vector<pugi::xml_node> *produced)
{
    if (produced)
        produced->push_back(paragraph);
    if (needle.isEmpty())
        return 0;
    // All occurrences are found in one reading of the paragraph and replaced from the last
    // to the first: an edit never moves the text before it, so the positions stay valid and
    // the work is linear in the paragraph, however many occurrences it holds.
    const ParagraphText pt = paragraphText(paragraph);
    const QStringList lines = splitLines(text);
    std::vector<Replacement> found;
    for (int pos = findEditable(pt, needle, 0); pos >= 0; pos = findEditable(pt, needle, pos + int(needle.size())))
        found.push_back({pos, int(needle.size()), lines});
    replaceRanges(pt, found, produced);
    return int(found.size());
}

namespace {

// The text piece holding all of [pos, pos + length), or null when the range spans pieces.
const Piece *pieceHolding(const ParagraphText &paragraph, int pos, int length)
{
    const auto after = std::upper_bound(paragraph.pieces.begin(), paragraph.pieces.end(), pos,
                                        [](int p, const Piece &piece) { return p < piece.start; });
    if (after == paragraph.pieces.begin())
        return nullptr;
    const Piece &piece = *(after - 1);
    return piece.t && pos + length <= piece.start + piece.length ? &piece : nullptr;
}

} // namespace

namespace {

// Several multi-line replacements in one w:t would each rewrite and split all the text before
// them, quadratic in their number (20,000 markers in a paragraph took half a minute): such a
// w:t is first cut before each of them into runs of the same format, one w:t each, so that
// each edit and each split touches only its own. Nothing when no w:t holds two of them.
std::optional<ParagraphText> withMultiLineRangesApart(const ParagraphText &paragraph,
                                                       const std::vector<Replacement> &ranges)
{
    const std::vector<Piece> &pieces = paragraph.pieces;
    std::vector<std::vector<int>> cuts(pieces.size());
    bool any = false;
    for (const Replacement &range : ranges) {
        if (range.lines.size() < 2)
            continue;
        const auto after = std::upper_bound(pieces.begin(), pieces.end(), range.pos,
                                            [](int p, const Piece &piece) { return p < piece.start; });
        if (after == pieces.begin())
            continue;
        const size_t index = size_t(after - pieces.begin() - 1);
        const Piece &piece = pieces[index];
        if (!piece.t || range.pos >= piece.start + piece.length)
            continue;
        cuts[index].push_back(range.pos - piece.start);
        any = any || cuts[index].size() >= 2;
    }
    if (!any)
        return std::nullopt;
    pugi::xml_node paragraphNode;   // set once a w:t is cut
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::vector<int> &offsets = cuts[i];
        if (offsets.size() < 2)
            continue;
        if (offsets.front() == 0)
            offsets.erase(offsets.begin());
        const pugi::xml_node t = pieces[i].t;
        const pugi::xml_node run = t.parent();
        if (!is(run, "w:r"))
            continue;
        paragraphNode = owningParagraph(t);
        const QString text = textOf(t);
        const pugi::xml_node followers = t.next_sibling();
        pugi::xml_node previousRun = run;
        for (size_t j = 0; j < offsets.size(); ++j) {
            const int end = j + 1 < offsets.size() ? offsets[j + 1] : int(text.size());
            previousRun = cloneShell(previousRun);
            setText(previousRun.append_child("w:t"), text.mid(offsets[j], end - offsets[j]));
        }
        moveFrom(followers, previousRun);   // what followed the text in its run still follows it
        setText(t, text.left(offsets.front()));
    }
    if (!paragraphNode)
        return std::nullopt;
    return paragraphText(paragraphNode);
}

} // namespace

void replaceRanges(const ParagraphText &given, const std::vector<Replacement> &ranges,
                   std::vector<pugi::xml_node> *produced)
{
    const std::optional<ParagraphText> apart = withMultiLineRangesApart(given, ranges);
    const ParagraphText &paragraph = apart ? *apart : given;
    // The text of the w:t being edited, written back when the edits move on.
    pugi::xml_node batchT;
    QString batchText;
    auto flush = [&] {
        if (batchT)
            setText(batchT, batchText);
        batchT = pugi::xml_node();
    };
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        const Piece *piece = range->lines.size() == 1 ? pieceHolding(paragraph, range->pos, range->length) : nullptr;
        if (!piece) {
            flush();
            insertLinesAt(paragraph, range->pos, range->length, range->lines, produced);
            continue;
        }
        if (batchT != piece->t) {
            flush();
            batchT = piece->t;
            batchText = textOf(batchT);
        }
        batchText.replace(range->pos - piece->start, range->length, range->lines.first());
    }
    flush();
}

Cursor insertLinesAt(const ParagraphText &paragraph, int pos, int length, const QStringList &lines,
                     std::vector<pugi::xml_node> *produced)
{
    Cursor cursor = replaceRange(paragraph, pos, length, lines.first());
    // The first line is in place; the others each start a paragraph.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        cursor = {splitParagraph(cursor), 0};
        if (produced)
            produced->push_back(owningParagraph(cursor.t));
        if (!lines[i].isEmpty()) {
            const QString old = textOf(cursor.t);
            setText(cursor.t, lines[i] + old);
            cursor.offset = int(lines[i].size());
        }
    }
    return cursor;
}

} // namespace drellow::docx
