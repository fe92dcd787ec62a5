/*
 * Keeps an index of a body's marker paragraphs in two maps that change together: one from a node's
 * address to its text and distinct tokens, one from a token to the addresses of its holders. The
 * questions first call ensure, which builds both maps if they are not valid; an edit is followed
 * by dropping the paragraph's entry and adding it anew. A needle that is one whole token is
 * answered from the token map, while other needles are searched for in the indexed texts.
 */
#include "report/docx_paragraph_index.h"

#include <algorithm>
#include "report/docx_xml.h"

namespace drellow::docx {

// The scan must report exactly one token that covers the needle. "【*a*】" is reported as (0, 5) and
// passes; "【*a*】x" gives length 5 of 6 and fails; in "【*a*】【*b*】" the second report sets whole to
// false again. An empty needle reports nothing and is false.
bool isWholeToken(QStringView needle)
{
    bool whole = false;
    bool first = true;
    forEachMarkerToken(needle, [&](int start, int length) {
        whole = first && start == 0 && length == int(needle.size());
        first = false;
    });
    return whole;
}

namespace {

// Whether any text below the paragraph holds the bracket's bytes: one byte search per text
// instead of reading the paragraph's visible text, for the many paragraphs without a marker.
bool mayHoldBracket(pugi::xml_node paragraph)
{
    // A marker may be spread over several runs, but its opening bracket is one character and
    // stands whole in one text, so searching text by text does not miss it.
    static const QByteArray bracket = QString(QChar(MarkerOpenChar)).toUtf8();
    return anyTextHolds(paragraph, bracket.constData());
}

} // namespace

void ParagraphIndex::ensure()
{
    if (valid_)
        return;
    // invalidate only lowers the flag, so the old entries, whose nodes may be gone, are still here
    // and must go before the walk.
    entries_.clear();
    byToken_.clear();
    std::vector<pugi::xml_node> all;
    collectParagraphs(body_, all);
    for (pugi::xml_node p : all) {
        if (!mayHoldBracket(p))
            continue;
        QString text = paragraphText(p).text;
        if (text.contains(QChar(MarkerOpenChar)))
            add(p, std::move(text));
    }
    valid_ = true;
}

// The paragraph must not be indexed already, or its key would enter the holder lists twice;
// refresh drops it first. A token repeated in the text is recorded once.
void ParagraphIndex::add(pugi::xml_node paragraph, QString text)
{
    Entry entry{paragraph, std::move(text), {}};
    const Key key = keyOf(paragraph);
    forEachMarkerToken(entry.text, [&](int start, int length) {
        const QStringView token = QStringView(entry.text).sliced(start, length);
        if (std::find(entry.tokens.begin(), entry.tokens.end(), token) != entry.tokens.end())
            return;
        auto holders = byToken_.find(token);
        if (holders == byToken_.end())
            holders = byToken_.emplace(token.toString(), std::vector<Key>()).first;
        holders->second.push_back(key);
        // The entry's token shares the map key's string data instead of holding a copy per
        // paragraph.
        entry.tokens.push_back(holders->first);
    });
    entries_.insert(key, std::move(entry));
}

// The entry's own token list says which holder lists to clean, so the XML is not read and the
// paragraph's text may have changed already.
void ParagraphIndex::drop(Key key)
{
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return;
    for (const QString &token : it->tokens) {
        const auto holders = byToken_.find(token);
        if (holders == byToken_.end())
            continue;
        std::vector<Key> &keys = holders->second;
        keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
        // A token without holders loses its key, because contains and tokens take the key's
        // presence as the answer.
        if (keys.empty())
            byToken_.erase(holders);
    }
    entries_.erase(it);
}

void ParagraphIndex::refresh(pugi::xml_node paragraph)
{
    if (!valid_ || !paragraph)
        return;   // rebuilt when next asked
    // Dropped before the tests below, so a paragraph that lost its last bracket leaves the index.
    drop(keyOf(paragraph));
    if (!mayHoldBracket(paragraph))
        return;
    QString text = paragraphText(paragraph).text;
    if (text.contains(QChar(MarkerOpenChar)))
        add(paragraph, std::move(text));
}

void ParagraphIndex::refreshAll(pugi::xml_node root)
{
    if (!valid_)
        return;
    for (pugi::xml_node p : paragraphsOf(root))
        refresh(p);
}

void ParagraphIndex::forget(pugi::xml_node paragraph)
{
    if (valid_)
        drop(keyOf(paragraph));
}

void ParagraphIndex::forgetAll(pugi::xml_node root)
{
    if (!valid_ || entries_.isEmpty())
        return;
    for (pugi::xml_node p : paragraphsOf(root))
        drop(keyOf(p));
}

std::vector<pugi::xml_node> ParagraphIndex::candidates(QStringView needle)
{
    ensure();
    std::vector<pugi::xml_node> out;
    if (isWholeToken(needle)) {
        const auto holders = byToken_.find(needle);
        // The entry lookup needs no check: add and drop change the holder lists and entries_
        // together.
        if (holders != byToken_.end())
            for (Key key : holders->second)
                out.push_back(entries_.constFind(key)->paragraph);
        return out;
    }
    out.reserve(size_t(entries_.size()));
    for (const Entry &entry : std::as_const(entries_))
        if (entry.text.contains(needle))
            out.push_back(entry.paragraph);
    return out;
}

std::vector<pugi::xml_node> ParagraphIndex::holdingAnyOf(const QList<QString> &tokens)
{
    ensure();
    std::vector<Key> keys;
    for (const QString &token : tokens) {
        const auto holders = byToken_.find(QStringView(token));
        if (holders != byToken_.end())
            keys.insert(keys.end(), holders->second.begin(), holders->second.end());
    }
    // A paragraph holding two of the tokens was gathered twice. Sorting by address brings the
    // copies together for unique, so the result is not in document order.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<pugi::xml_node> out;
    out.reserve(keys.size());
    for (Key key : keys)
        out.push_back(entries_.constFind(key)->paragraph);
    return out;
}

QString ParagraphIndex::text(pugi::xml_node paragraph)
{
    ensure();
    const auto it = entries_.constFind(keyOf(paragraph));
    return it == entries_.cend() ? QString() : it->text;
}

bool ParagraphIndex::contains(QStringView needle)
{
    ensure();
    if (isWholeToken(needle))
        return byToken_.find(needle) != byToken_.end();
    for (const Entry &entry : std::as_const(entries_))
        if (entry.text.contains(needle))
            return true;
    return false;
}

int ParagraphIndex::count(QStringView needle)
{
    int n = 0;
    for (pugi::xml_node p : candidates(needle))
        n += int(text(p).count(needle));
    return n;
}

QSet<QString> ParagraphIndex::tokens()
{
    ensure();
    QSet<QString> out;
    out.reserve(qsizetype(byToken_.size()));
    for (const auto &[token, holders] : byToken_)
        out.insert(token);
    return out;
}

// Unclosed openings count too: "【*a【*b*】" adds 2 here but yields one token.
qint64 ParagraphIndex::markerOpenings()
{
    ensure();
    qint64 n = 0;
    for (const Entry &entry : std::as_const(entries_))
        n += entry.text.count(u"【*");
    return n;
}

} // namespace drellow::docx
