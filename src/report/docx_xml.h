#pragma once
// Internal helpers of the document layer: the visible text of a paragraph mapped onto the
// w:t elements that hold it, and the edits that keep runs and paragraphs well formed.
#include <vector>
#include <pugixml.hpp>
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
bool isBlank(pugi::xml_node paragraph);

// Every w:p of the subtree in document order (paragraphs in text boxes too; fallback copies
// of alternate content are skipped, as they only repeat the chosen content).
void collectParagraphs(pugi::xml_node root, std::vector<pugi::xml_node> &out);

QString textOf(pugi::xml_node t);
void setText(pugi::xml_node t, const QString &text);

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

// Splits the paragraph holding cursor.t at the cursor: the text after it, with the rest of
// the paragraph, moves into a new paragraph of the same format inserted after it (the first
// keeps no section break). Returns the w:t that starts the new paragraph.
pugi::xml_node splitParagraph(const Cursor &cursor);

// Inserts text with paragraph breaks at the cursor; returns the end of the inserted text.
Cursor insertText(Cursor cursor, const QString &text);

// Replaces every occurrence of needle in one paragraph (not looking into replacement text);
// new paragraphs created by breaks are appended to produced (the paragraph itself first).
int replaceInParagraph(pugi::xml_node paragraph, const QString &needle, const QString &text,
                       std::vector<pugi::xml_node> *produced);

// The paragraph holding a node (its nearest w:p ancestor).
pugi::xml_node owningParagraph(pugi::xml_node node);

// Splits text at "\r\n", "\r" and "\n".
QStringList splitLines(const QString &text);

} // namespace drellow::docx
