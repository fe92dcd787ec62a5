#pragma once
// Internal helpers of the document layer: the visible text of a paragraph mapped onto the
// w:t elements that hold it, and the edits that keep runs and paragraphs well formed.
#include <vector>
#include <pugixml.hpp>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace drellow::docx {

// One stretch of a paragraph's visible text: the characters of one w:t element, or one
// stand-in character for a tab, break or object (t empty), which no search can cross.
struct Piece {
    pugi::xml_node t;
    int start = 0;
    int length = 0;
};

struct ParagraphText {
    QString text;
    std::vector<Piece> pieces;
};

ParagraphText paragraphText(pugi::xml_node paragraph);
// Whether node's name is name ("w:p").
bool is(pugi::xml_node node, const char *name);
bool isBlank(pugi::xml_node paragraph);
// Whether a paragraph left blank where text was cut away may go: the format needs it where it
// ends a section, and after a table (two tables must not touch).
bool blankParagraphMayGo(pugi::xml_node paragraph);

// An on/off attribute as word processors write it: "1", "true" or "on".
bool isOn(pugi::xml_attribute attribute);

// The node after node in a pre-order walk of root's subtree, or null at its end; a loop, not
// recursion, so any depth of nesting is walked. nextSkippingChildren does not enter node's
// children.
pugi::xml_node nextInTree(pugi::xml_node node, pugi::xml_node root);
pugi::xml_node nextSkippingChildren(pugi::xml_node node, pugi::xml_node root);

// The nodes of root's subtree (root excluded) that match, in document order: collected first,
// for edits that replace them.
template <typename Match>
std::vector<pugi::xml_node> nodesMatching(pugi::xml_node root, Match match)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node node = root.first_child(); node; node = nextInTree(node, root))
        if (match(node))
            found.push_back(node);
    return found;
}

// Whether node is character data (text or CDATA) holding bytes, and whether any of root's
// subtree is: one byte search per text, for questions most subtrees answer with no.
bool textHolds(pugi::xml_node node, const char *bytes);
bool anyTextHolds(pugi::xml_node root, const char *bytes);

// Every w:p of the subtree in document order (paragraphs in text boxes too; fallback copies
// of alternate content are skipped, as they only repeat the chosen content).
void collectParagraphs(pugi::xml_node root, std::vector<pugi::xml_node> &out);
// root when it is a paragraph, then every paragraph below it.
std::vector<pugi::xml_node> paragraphsOf(pugi::xml_node root);

QString textOf(pugi::xml_node t);
// Stores text in w:t t; characters XML 1.0 does not allow are dropped (a strict reader such
// as Word refuses a document holding them, even as character references).
void setText(pugi::xml_node t, const QString &text);
// Whether text (UTF-8, as it is written into a w:t) needs xml:space="preserve": it holds
// blanks a reader could otherwise drop, or is empty (an emptied text keeps its element).
bool needsPreservedSpace(QByteArrayView utf8);

// Appends what pugixml writes to a byte array.
class ByteArrayXmlWriter : public pugi::xml_writer {
public:
    explicit ByteArrayXmlWriter(QByteArray &out) : out_(out) {}
    void write(const void *data, size_t size) override { out_.append(static_cast<const char *>(data), qsizetype(size)); }

private:
    QByteArray &out_;
};

// The opening bracket of every marker, and the stand-in that replaces it in text which must
// never be read as a marker (values from the project: zone names, kinds, facility names).
// U+FFFF cannot occur in a parsed document (XML does not allow it, and cleanTree drops it),
// so it marks exactly that text; saving and text() turn it back into the bracket.
inline constexpr char16_t MarkerOpenChar = u'\u3010';
inline constexpr char16_t LiteralMarkerOpen = u'\uFFFF';
QString literalText(const QString &text);   // shared as it is when nothing changes
QString plainText(QString text);                  // the stand-in back to the bracket
void restoreLiteralMarkers(QByteArray &utf8);     // the same on serialised XML

// text without the characters XML 1.0 does not allow; the literal stand-in is kept only when
// asked (text of our own making), never in text from outside.
QString xmlText(QStringView text, bool keepLiteralMarkers);
// The same as UTF-8, converted once.
QByteArray xmlUtf8(QStringView text, bool keepLiteralMarkers);

// Walks the tree without recursion: drops characters XML does not allow from text and
// attribute values, and returns false when elements nest deeper than maxDepth.
bool cleanTree(pugi::xml_node root, int maxDepth);

// Where an edit ended: inside w:t element t, before character offset.
struct Cursor {
    pugi::xml_node t;
    int offset = 0;
};

// Replaces characters [pos, pos + length) of the paragraph with plain text (no breaks), put
// into the w:t that holds pos, so it takes the format of the first replaced character.
// Emptied runs of the other pieces are removed. Returns the end of the inserted text.
Cursor replaceRange(const ParagraphText &paragraph, int pos, int length, const QString &text);

// True when [pos, pos + length) lies on text only (no stand-in character), so it can be edited.
bool editable(const ParagraphText &paragraph, int pos, int length);

// The first occurrence of needle at or after from that can be edited, or -1.
int findEditable(const ParagraphText &paragraph, QStringView needle, int from);

// Splits the paragraph holding cursor.t at the cursor: the text after it, with the rest of
// the paragraph, moves into a new paragraph of the same format inserted after it (the first
// keeps no section break). Returns the w:t that starts the new paragraph.
pugi::xml_node splitParagraph(const Cursor &cursor);

// Inserts text with paragraph breaks at the cursor; returns the end of the inserted text.
Cursor insertText(Cursor cursor, const QString &text);

// Replaces every occurrence of needle in one paragraph (not looking into replacement text), in
// time linear in the paragraph;
// new paragraphs created by breaks are appended to produced (the paragraph itself first).
int replaceInParagraph(pugi::xml_node paragraph, const QString &needle, const QString &text,
                       std::vector<pugi::xml_node> *produced);

// One range of a paragraph's text and the lines that replace it.
struct Replacement {
    int pos = 0;
    int length = 0;
    QStringList lines;
};

// Replaces the ranges (ascending, not overlapping, each editable) as insertLinesAt would,
// from the last to the first; single lines inside one w:t element are written to it at
// once, so a text holding many markers is rewritten once, not once per marker.
void replaceRanges(const ParagraphText &paragraph, const std::vector<Replacement> &ranges,
                   std::vector<pugi::xml_node> *produced);

// Replaces [pos, pos + length) of the paragraph with lines (the first in place, each further
// one starting a new paragraph of the same format, appended to produced). Text before pos
// is not touched, so several ranges of one reading are replaced from the last to the first.
Cursor insertLinesAt(const ParagraphText &paragraph, int pos, int length, const QStringList &lines,
                     std::vector<pugi::xml_node> *produced);

// The paragraph holding a node (its nearest w:p ancestor).
pugi::xml_node owningParagraph(pugi::xml_node node);

// The body's final section properties (its last element, when that is a w:sectPr), or null.
pugi::xml_node finalSectionProperties(pugi::xml_node body);
// The body's last element before its final section properties, where the next text goes; null
// when there is none.
pugi::xml_node lastBodyElement(pugi::xml_node body);

// Calls line(view) for every line of text, split at "\r\n", "\r" and "\n" (one line for a
// text without breaks, an empty one for an empty text); returns the number of lines.
template <typename Line>
qsizetype forEachLine(QStringView text, Line line)
{
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        line(text.sliced(start, i - start));
        ++count;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    line(text.sliced(start));
    return count + 1;
}

// Splits text at "\r\n", "\r" and "\n".
QStringList splitLines(const QString &text);

// Whether xmlText would keep every character of text.
bool keepsEveryCharacter(QStringView text, bool keepLiteralMarkers);

} // namespace drellow::docx
