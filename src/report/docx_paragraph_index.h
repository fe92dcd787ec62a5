#pragma once
// Where the markers of a document are: the paragraphs whose visible text holds "【", their
// texts, and for every marker token "【*...*】" the paragraphs that hold it. A report asks
// "is this marker here?" and "where?" several thousand times; with the index each question
// is a hash lookup instead of a search through the text.
//
// The index does not watch the XML: whoever edits a paragraph's text tells it (refresh), and
// whoever takes a paragraph out of the tree tells it first (forget). Edits too wide to follow
// (a block copied, a whole-document pass) invalidate it, and the next question rebuilds it
// from the body in one walk.
#include <unordered_map>
#include <vector>
#include <pugixml.hpp>
#include <QHash>
#include <QSet>
#include <QString>

namespace drellow::docx {

// Calls found(start, length) for every token "【*...*】" of text, left to right, in one pass:
// a token runs from the last "【*" before a "*】" to that "*】".
template <typename Found>
void forEachMarkerToken(QStringView text, Found found)
{
    int open = -1;
    for (int i = 0; i + 1 < int(text.size());) {
        if (text[i] == u'\u3010' && text[i + 1] == u'*') {
            open = i;
            i += 2;
        } else if (open >= 0 && text[i] == u'*' && text[i + 1] == u'\u3011') {
            found(open, i + 2 - open);
            open = -1;
            i += 2;
        } else {
            ++i;
        }
    }
}

// True when needle is one whole token: wherever it occurs in a text, the scan above reports
// it there as a token (the scan's state is reset by the "【*" the needle starts with, and the
// needle holds no other "【*" or "*】" to end it early).
bool isWholeToken(QStringView needle);

class ParagraphIndex {
public:
    explicit ParagraphIndex(pugi::xml_node body = {}) : body_(body) {}

    void invalidate() { valid_ = false; }

    // Reads paragraph's text again after an edit: it enters, changes or leaves the index.
    void refresh(pugi::xml_node paragraph);
    // Every paragraph of the subtree (a new table, a split-off piece) read as by refresh.
    void refreshAll(pugi::xml_node root);
    // To be called before paragraph leaves the tree: a node freed by the XML library may be
    // reused for another, so a stale entry would point at the wrong paragraph.
    void forget(pugi::xml_node paragraph);
    // forget for every paragraph of the subtree.
    void forgetAll(pugi::xml_node root);

    // The indexed paragraphs whose text can hold needle (which holds "【"), in no particular
    // order. For a whole token exactly those that hold it.
    std::vector<pugi::xml_node> candidates(QStringView needle);
    // The paragraphs holding any of the tokens, each once.
    std::vector<pugi::xml_node> holdingAnyOf(const QList<QString> &tokens);

    // The text the index holds for an indexed paragraph (empty for any other).
    QString text(pugi::xml_node paragraph);
    bool contains(QStringView needle);
    int count(QStringView needle);
    QSet<QString> tokens();
    // Occurrences of "【*" in all indexed texts.
    qint64 markerOpenings();

private:
    struct Entry {
        pugi::xml_node paragraph;
        QString text;
        std::vector<QString> tokens;   // distinct
    };
    using Key = const void *;
    static Key keyOf(pugi::xml_node node) { return node.internal_object(); }

    void ensure();
    void add(pugi::xml_node paragraph, QString text);
    void drop(Key key);

    // Tokens are looked up where they stand in a paragraph's text: a document of thousands of
    // zones repeats the same few dozen tokens thousands of times, and each is made once.
    struct TokenHash {
        using is_transparent = void;
        size_t operator()(QStringView token) const noexcept { return qHash(token, QHashSeed::globalSeed()); }
    };
    struct TokenEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };

    pugi::xml_node body_;
    bool valid_ = false;
    QHash<Key, Entry> entries_;
    std::unordered_map<QString, std::vector<Key>, TokenHash, TokenEqual> byToken_;
};

} // namespace drellow::docx
