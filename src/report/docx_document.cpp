#include "report/docx_document.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>
#include <pugixml.hpp>
#include "report/blank_docx.h"
#include "report/doc_table.h"
#include "report/docx_package.h"
#include "report/docx_table_xml.h"
#include "report/docx_xml.h"
#include "core/input_limits.h"

using namespace Qt::StringLiterals;

namespace drellow {

using namespace docx;

namespace {

constexpr char16_t MarkerOpen = MarkerOpenChar;   // 【: every marker of the reports starts with it

const char TemplateContentType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
const char DocumentContentType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

bool is(pugi::xml_node node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QByteArray serialize(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The main document part named by the package relationships ("word/document.xml" usually).
QString mainPartName(const DocxPackage &package)
{
    const auto rels = package.parts.find(u"_rels/.rels"_s);
    if (rels != package.parts.end()) {
        pugi::xml_document doc;
        if (doc.load_buffer(rels->second.constData(), size_t(rels->second.size()))) {
            for (pugi::xml_node rel : doc.document_element().children()) {
                const char *type = rel.attribute("Type").value();
                const size_t len = std::strlen(type);
                const char suffix[] = "/officeDocument";
                if (len >= sizeof suffix - 1 && std::strcmp(type + len - (sizeof suffix - 1), suffix) == 0) {
                    QString target = QString::fromUtf8(rel.attribute("Target").value());
                    if (target.startsWith(u'/'))
                        target.remove(0, 1);
                    return target;
                }
            }
        }
    }
    return u"word/document.xml"_s;
}

// A template's main part is declared as a template; the document made from it is a document.
void makeDocumentContentType(DocxPackage &package, const QString &mainPart)
{
    auto types = package.parts.find(u"[Content_Types].xml"_s);
    if (types == package.parts.end())
        return;
    pugi::xml_document doc;
    if (!doc.load_buffer(types->second.constData(), size_t(types->second.size()), ParseOptions))
        return;
    bool changed = false;
    const QByteArray partName = (u'/' + mainPart).toUtf8();
    for (pugi::xml_node node : doc.document_element().children()) {
        if (std::strcmp(node.attribute("ContentType").value(), TemplateContentType) == 0
            || (is(node, "Override") && partName == node.attribute("PartName").value()
                && std::strcmp(node.attribute("ContentType").value(), DocumentContentType) != 0
                && std::strstr(node.attribute("ContentType").value(), "template") != nullptr)) {
            node.attribute("ContentType").set_value(DocumentContentType);
            changed = true;
        }
    }
    if (changed)
        types->second = serialize(doc);
}

// Chinese text needs an East Asian font in the defaults, or some processors fall back to a
// Latin font without Chinese glyphs.
void ensureEastAsianDefaultFont(DocxPackage &package)
{
    auto styles = package.parts.find(u"word/styles.xml"_s);
    if (styles == package.parts.end())
        return;
    pugi::xml_document doc;
    if (!doc.load_buffer(styles->second.constData(), size_t(styles->second.size()), ParseOptions))
        return;
    pugi::xml_node root = doc.document_element();
    pugi::xml_node defaults = root.child("w:docDefaults");
    if (!defaults)
        defaults = root.prepend_child("w:docDefaults");
    pugi::xml_node rPrDefault = defaults.child("w:rPrDefault");
    if (!rPrDefault)
        rPrDefault = defaults.prepend_child("w:rPrDefault");
    pugi::xml_node rPr = rPrDefault.child("w:rPr");
    if (!rPr)
        rPr = rPrDefault.append_child("w:rPr");
    pugi::xml_node fonts = rPr.child("w:rFonts");
    if (!fonts)
        fonts = rPr.prepend_child("w:rFonts");
    if (fonts.attribute("w:eastAsia") || fonts.attribute("w:eastAsiaTheme"))
        return;
    fonts.append_attribute("w:eastAsia") = "宋体";
    styles->second = serialize(doc);
}

} // namespace

namespace {

struct IndexedParagraph {
    pugi::xml_node paragraph;
    QString text;
};

// Calls found(start, length) for every token "【*...*】" of text, left to right, in one pass:
// a token runs from the last "【*" before a "*】" to that "*】".
template <typename Found>
void forEachMarkerToken(QStringView text, Found found)
{
    int open = -1;
    for (int i = 0; i + 1 < int(text.size());) {
        if (text[i] == QChar(MarkerOpen) && text[i + 1] == u'*') {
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

void keepIfBracketed(std::vector<IndexedParagraph> &index, pugi::xml_node paragraph)
{
    QString text = paragraphText(paragraph).text;
    if (text.contains(QChar(MarkerOpen)))
        index.push_back({paragraph, std::move(text)});
}

} // namespace

struct DocxDocument::Impl {
    DocxPackage package;
    QString mainPart;
    pugi::xml_document doc;
    pugi::xml_node body;

    // Paragraphs whose text holds "【": the only places a report marker can be. Kept up to
    // date by the edits so that the hundreds of marker searches of a report skip the rest.
    // Each entry keeps the paragraph's text as of its last edit, so a search that does not
    // match costs one string scan.
    std::vector<IndexedParagraph> bracketParagraphs;
    bool indexValid = false;

    void buildIndex()
    {
        bracketParagraphs.clear();
        std::vector<pugi::xml_node> all;
        collectParagraphs(body, all);
        for (pugi::xml_node p : all)
            keepIfBracketed(bracketParagraphs, p);
        indexValid = true;
    }

    // The paragraphs that can hold needle with their texts (the index's order is the
    // document's only until edits; replacing every occurrence does not depend on order).
    std::vector<IndexedParagraph> candidates(QStringView needle)
    {
        if (needle.contains(QChar(MarkerOpen))) {
            if (!indexValid)
                buildIndex();
            return bracketParagraphs;
        }
        std::vector<pugi::xml_node> all;
        collectParagraphs(body, all);
        std::vector<IndexedParagraph> out;
        out.reserve(all.size());
        for (pugi::xml_node p : all)
            out.push_back({p, paragraphText(p).text});
        return out;
    }

    // After an edit through a full scan, the index is rebuilt when next needed.
    void edited(QStringView needle)
    {
        if (!needle.contains(QChar(MarkerOpen)))
            indexValid = false;
    }

    pugi::xml_node sectionProperties() const
    {
        pugi::xml_node last = body.last_child();
        while (last && last.type() != pugi::node_element)
            last = last.previous_sibling();
        return last && is(last, "w:sectPr") ? last : pugi::xml_node();
    }
};

DocxDocument::DocxDocument(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
DocxDocument::DocxDocument(DocxDocument &&) noexcept = default;
DocxDocument &DocxDocument::operator=(DocxDocument &&) noexcept = default;
DocxDocument::~DocxDocument() = default;

std::optional<DocxDocument> DocxDocument::open(const QString &path, QString *error)
{
    QString inner;
    auto package = DocxPackage::read(path, &inner);
    if (!package) {
        setError(error, inner);
        return std::nullopt;
    }
    std::optional<DocxDocument> document = fromPackage(std::move(*package), &inner);
    if (!document)
        setError(error, u"文档“%1”不是有效的Word文档(.docx)：%2"_s.arg(path, inner));
    return document;
}

std::optional<DocxDocument> DocxDocument::fromBytes(const QByteArray &bytes, QString *error)
{
    auto package = DocxPackage::fromBytes(bytes, error);
    if (!package)
        return std::nullopt;
    return fromPackage(std::move(*package), error);
}

std::optional<DocxDocument> DocxDocument::fromPackage(DocxPackage package, QString *error)
{
    auto impl = std::make_unique<Impl>();
    impl->package = std::move(package);
    impl->mainPart = mainPartName(impl->package);
    const auto main = impl->package.parts.find(impl->mainPart);
    if (main == impl->package.parts.end()) {
        setError(error, u"缺少正文部分“%1”"_s.arg(impl->mainPart));
        return std::nullopt;
    }
    if (main->second.size() > limits::MaxDocxPartBytes
        || std::count(main->second.cbegin(), main->second.cend(), '<') > limits::MaxXmlTags) {
        setError(error, u"正文部分过大或XML元素过多，不予处理"_s);
        return std::nullopt;
    }
    const pugi::xml_parse_result parsed =
        impl->doc.load_buffer(main->second.constData(), size_t(main->second.size()), ParseOptions);
    if (!parsed) {
        setError(error, u"正文XML有误：%1"_s.arg(QString::fromUtf8(parsed.description())));
        return std::nullopt;
    }
    if (!cleanTree(impl->doc, limits::MaxXmlDepth)) {
        setError(error, u"正文XML的元素嵌套超过%1层，不予处理"_s.arg(limits::MaxXmlDepth));
        return std::nullopt;
    }
    pugi::xml_node root = impl->doc.document_element();
    impl->body = root.child("w:body");
    if (!is(root, "w:document") || !impl->body) {
        setError(error, u"正文不是Word文档的内容"_s);
        return std::nullopt;
    }
    impl->buildIndex();
    qint64 markers = 0;
    for (const IndexedParagraph &p : impl->bracketParagraphs)
        markers += p.text.count(u"【*");
    if (markers > limits::MaxTemplateMarkers) {
        setError(error, u"文档中的替换标记超过%1个，不予处理"_s.arg(limits::MaxTemplateMarkers));
        return std::nullopt;
    }
    makeDocumentContentType(impl->package, impl->mainPart);
    ensureEastAsianDefaultFont(impl->package);
    return DocxDocument(std::move(impl));
}

DocxDocument DocxDocument::createEmpty()
{
    QString error;
    auto document = fromPackage(blankDocxPackage(), &error);
    Q_ASSERT(document);   // the blank parts are our own constants
    return std::move(*document);
}

QString DocxDocument::text() const
{
    std::vector<pugi::xml_node> all;
    collectParagraphs(d->body, all);
    QString out;
    for (pugi::xml_node p : all) {
        out += paragraphText(p).text;
        out += u'\r';
    }
    return plainText(std::move(out));
}

int DocxDocument::paragraphCount() const
{
    std::vector<pugi::xml_node> all;
    collectParagraphs(d->body, all);
    return int(all.size());
}

int DocxDocument::tableCount() const
{
    return int(d->body.select_nodes(".//w:tbl").size());
}

bool DocxDocument::contains(QStringView marker) const
{
    if (marker.isEmpty())
        return false;
    if (marker.contains(QChar(MarkerOpen))) {
        if (!d->indexValid)
            d->buildIndex();
        for (const IndexedParagraph &c : d->bracketParagraphs)
            if (c.text.contains(marker))
                return true;
        return false;
    }
    for (const IndexedParagraph &c : d->candidates(marker))
        if (c.text.contains(marker))
            return true;
    return false;
}

int DocxDocument::count(QStringView marker) const
{
    if (marker.isEmpty())
        return 0;
    int n = 0;
    for (const IndexedParagraph &c : d->candidates(marker))
        n += int(c.text.count(marker));
    return n;
}

int DocxDocument::replaceAll(QStringView marker, QStringView text)
{
    if (marker.isEmpty())
        return 0;
    const QString needle = marker.toString();
    const QString replacement = text.toString();
    const bool indexed = needle.contains(QChar(MarkerOpen));
    std::vector<IndexedParagraph> kept;
    int total = 0;
    for (IndexedParagraph &c : d->candidates(marker)) {
        if (!c.text.contains(needle)) {
            kept.push_back(std::move(c));
            continue;
        }
        std::vector<pugi::xml_node> produced;
        total += replaceInParagraph(c.paragraph, needle, replacement, &produced);
        for (pugi::xml_node q : produced)
            keepIfBracketed(kept, q);
    }
    if (indexed)
        d->bracketParagraphs = std::move(kept);
    else if (total > 0)
        d->edited(marker);
    return total;
}

int DocxDocument::replaceMarkers(const QHash<QString, QString> &values)
{
    if (values.isEmpty())
        return 0;
    if (!d->indexValid)
        d->buildIndex();
    static const QString open = u"【*"_s;
    struct Hit {
        int pos;
        int length;
        QString value;
    };
    std::vector<IndexedParagraph> index;
    int total = 0;
    for (IndexedParagraph &c : d->bracketParagraphs) {
        if (!c.text.contains(open)) {
            index.push_back(std::move(c));
            continue;
        }
        // One reading of the paragraph finds its tokens; they are replaced from the last to
        // the first, so no text is read twice and replacement text is never searched.
        const ParagraphText pt = paragraphText(c.paragraph);
        std::vector<Hit> hits;
        forEachMarkerToken(pt.text, [&](int start, int length) {
            const auto value = values.constFind(pt.text.mid(start, length));
            if (value != values.constEnd() && editable(pt, start, length))
                hits.push_back({start, length, *value});
        });
        if (hits.empty()) {
            index.push_back(std::move(c));
            continue;
        }
        std::vector<pugi::xml_node> produced{c.paragraph};
        for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit)
            insertLinesAt(pt, hit->pos, hit->length, splitLines(hit->value), &produced);
        total += int(hits.size());
        for (pugi::xml_node q : produced)
            keepIfBracketed(index, q);
    }
    d->bracketParagraphs = std::move(index);
    return total;
}

QSet<QString> DocxDocument::markerTokens() const
{
    if (!d->indexValid)
        d->buildIndex();
    QSet<QString> tokens;
    for (const IndexedParagraph &c : d->bracketParagraphs)
        forEachMarkerToken(c.text, [&](int start, int length) { tokens.insert(c.text.mid(start, length)); });
    return tokens;
}

QString DocxDocument::literal(QStringView text)
{
    return literalText(text);
}

int DocxDocument::replaceWithTable(QStringView marker, const DocTable &table)
{
    if (marker.isEmpty())
        return 0;
    const QString needle = marker.toString();
    const bool indexed = needle.contains(QChar(MarkerOpen));
    std::vector<IndexedParagraph> kept;
    int total = 0;
    for (IndexedParagraph &c : d->candidates(marker)) {
        if (!c.text.contains(needle)) {
            kept.push_back(std::move(c));
            continue;
        }
        std::vector<pugi::xml_node> pending{c.paragraph};
        while (!pending.empty()) {
            pugi::xml_node current = pending.back();
            pending.pop_back();
            const ParagraphText pt = paragraphText(current);
            int pos = int(pt.text.indexOf(needle));
            while (pos >= 0 && !editable(pt, pos, int(needle.size())))
                pos = int(pt.text.indexOf(needle, pos + 1));
            if (pos < 0) {
                if (pt.text.contains(QChar(MarkerOpen)))
                    kept.push_back({current, pt.text});
                continue;
            }
            ++total;
            // Cut the paragraph around the marker; the table goes between the two halves.
            const Cursor cursor = replaceRange(pt, pos, int(needle.size()), QString());
            pugi::xml_node afterT = splitParagraph(cursor);
            pugi::xml_node before = current;
            pugi::xml_node after = owningParagraph(afterT);
            pugi::xml_node tbl = insertTable(before.parent(), before, table);

            // A paragraph left empty by the marker goes, unless the format needs it: a
            // cell and the body end with a paragraph, and two tables must not touch.
            auto nextBlock = [](pugi::xml_node node) {
                for (node = node.next_sibling(); node; node = node.next_sibling())
                    if (node.type() == pugi::node_element
                        && (is(node, "w:p") || is(node, "w:tbl") || is(node, "w:sdt") || is(node, "w:sectPr")))
                        return node;
                return pugi::xml_node();
            };
            auto previousBlock = [](pugi::xml_node node) {
                for (node = node.previous_sibling(); node; node = node.previous_sibling())
                    if (node.type() == pugi::node_element && (is(node, "w:p") || is(node, "w:tbl") || is(node, "w:sdt")))
                        return node;
                return pugi::xml_node();
            };
            auto hasSectionBreak = [](pugi::xml_node paragraph) {
                return bool(paragraph.child("w:pPr").child("w:sectPr"));
            };
            // Keep the emptied paragraph after the table (it carries the remaining text
            // or is needed as the end of a cell/body) only where required.
            if (isBlank(after) && !hasSectionBreak(after)) {
                pugi::xml_node next = nextBlock(after);
                if (next && is(next, "w:p")) {
                    after.parent().remove_child(after);
                    after = pugi::xml_node();
                }
            }
            if (isBlank(before) && !hasSectionBreak(before)) {
                pugi::xml_node previous = previousBlock(before);
                if (!previous || !is(previous, "w:tbl"))
                    before.parent().remove_child(before);
                else
                    before = pugi::xml_node();
            } else {
                keepIfBracketed(kept, before);
            }
            (void)tbl;
            // The part after the table may hold further occurrences.
            if (after)
                pending.push_back(after);
        }
    }
    if (indexed)
        d->bracketParagraphs = std::move(kept);
    else if (total > 0)
        d->edited(marker);
    return total;
}

void DocxDocument::appendText(QStringView text)
{
    pugi::xml_node sectPr = d->sectionProperties();
    pugi::xml_node last = sectPr ? sectPr.previous_sibling() : d->body.last_child();
    while (last && last.type() != pugi::node_element)
        last = last.previous_sibling();
    if (!last || !is(last, "w:p"))
        last = sectPr ? d->body.insert_child_before("w:p", sectPr) : d->body.append_child("w:p");
    pugi::xml_node run = last.append_child("w:r");
    pugi::xml_node t = run.append_child("w:t");
    setText(t, QString());
    insertText({t, 0}, text.toString());
    d->indexValid = false;
}

DocxDocument::BlockOutcome DocxDocument::expandBlock(QStringView startMarker, QStringView endMarker,
                                                     const QStringList &copyPrefixes)
{
    if (startMarker.isEmpty() || endMarker.isEmpty())
        return BlockOutcome::NoStart;
    std::vector<pugi::xml_node> all;
    collectParagraphs(d->body, all);

    // The first start marker, then the first end marker at or after its end.
    size_t startIndex = 0, endIndex = 0;
    int startPos = -1, endPos = -1;
    for (size_t i = 0; i < all.size() && startPos < 0; ++i) {
        const ParagraphText pt = paragraphText(all[i]);
        int pos = int(pt.text.indexOf(startMarker));
        while (pos >= 0 && !editable(pt, pos, int(startMarker.size())))
            pos = int(pt.text.indexOf(startMarker, pos + 1));
        if (pos >= 0) {
            startIndex = i;
            startPos = pos;
        }
    }
    if (startPos < 0)
        return BlockOutcome::NoStart;
    for (size_t i = startIndex; i < all.size() && endPos < 0; ++i) {
        const ParagraphText pt = paragraphText(all[i]);
        int pos = int(pt.text.indexOf(endMarker, i == startIndex ? startPos + startMarker.size() : 0));
        while (pos >= 0 && !editable(pt, pos, int(endMarker.size())))
            pos = int(pt.text.indexOf(endMarker, pos + 1));
        if (pos >= 0) {
            endIndex = i;
            endPos = pos;
        }
    }
    if (endPos < 0)
        return BlockOutcome::NoEnd;   // the document stays as it is
    d->indexValid = false;

    pugi::xml_node body = d->body;
    auto topLevel = [&](pugi::xml_node node) {
        while (node && node.parent() != body)
            node = node.parent();
        return node;
    };

    // End marker first, so the start marker's position stays valid in a shared paragraph.
    pugi::xml_node endP = all[endIndex];
    const bool endInBody = endP.parent() == body;
    pugi::xml_node blockLast;     // last body element of the block
    bool lastIsOpen = false;      // it is a paragraph cut at the end marker
    {
        const ParagraphText pt = paragraphText(endP);
        const Cursor cursor = replaceRange(pt, endPos, int(endMarker.size()), QString());
        if (endInBody) {
            splitParagraph(cursor);
            blockLast = endP;
            lastIsOpen = true;
        } else {
            blockLast = topLevel(endP);
        }
    }
    pugi::xml_node startP = all[startIndex];
    const bool startInBody = startP.parent() == body;
    pugi::xml_node open;          // the head's paragraph cut at the start marker
    pugi::xml_node blockFirst;
    {
        const ParagraphText pt = paragraphText(startP);
        const Cursor cursor = replaceRange(pt, startPos, int(startMarker.size()), QString());
        if (startInBody) {
            pugi::xml_node t2 = splitParagraph(cursor);
            open = startP;
            blockFirst = owningParagraph(t2);
            if (startP == blockLast)
                blockLast = blockFirst;   // start and end shared a paragraph
        } else {
            blockFirst = topLevel(startP).next_sibling();
        }
    }

    // The tail after the block goes; the final section properties stay.
    pugi::xml_node sectPr = d->sectionProperties();
    for (pugi::xml_node node = blockLast.next_sibling(); node;) {
        pugi::xml_node next = node.next_sibling();
        if (node != sectPr)
            body.remove_child(node);
        node = next;
    }

    std::vector<pugi::xml_node> block;
    if (blockFirst) {
        for (pugi::xml_node node = blockFirst; node; node = node.next_sibling()) {
            if (node.type() == pugi::node_element && node != sectPr)
                block.push_back(node);
            if (node == blockLast)
                break;
        }
    }
    const bool firstIsContinuation = startInBody;

    // Appends one piece (already in the body, in order) behind the open paragraph, joining
    // the open paragraph with the piece's first paragraph as their texts would join.
    auto join = [&](const std::vector<pugi::xml_node> &piece) {
        if (piece.empty())
            return;
        size_t count = piece.size();
        pugi::xml_node first = piece.front();
        if (firstIsContinuation && open) {
            if (isBlank(open)) {
                body.remove_child(open);
            } else {
                for (pugi::xml_node node = first.first_child(); node;) {
                    pugi::xml_node next = node.next_sibling();
                    if (!is(node, "w:pPr"))
                        open.append_move(node);
                    node = next;
                }
                body.remove_child(first);
                if (count == 1)
                    return;   // open stays open: it is also the piece's last paragraph
            }
        }
        open = lastIsOpen ? piece.back() : pugi::xml_node();
    };
    // Copies are taken before joining, which moves the first paragraph's runs away.
    const std::vector<pugi::xml_node> &original = block;

    std::vector<std::vector<pugi::xml_node>> copies;
    for (const QString &prefix : copyPrefixes) {
        std::vector<pugi::xml_node> copy;
        for (pugi::xml_node node : original) {
            pugi::xml_node c = sectPr ? body.insert_copy_before(node, sectPr) : body.append_copy(node);
            copy.push_back(c);
        }
        // Number every marker of the copy; bookmarks and identifiers must stay unique.
        for (pugi::xml_node c : copy) {
            std::vector<pugi::xml_node> paragraphs;
            if (is(c, "w:p"))
                paragraphs.push_back(c);
            collectParagraphs(c, paragraphs);
            for (pugi::xml_node p : paragraphs)
                replaceInParagraph(p, u"【*"_s, prefix, nullptr);
            for (const char *name : {".//w:bookmarkStart", ".//w:bookmarkEnd"})
                for (const pugi::xpath_node &x : c.select_nodes(name))
                    x.node().parent().remove_child(x.node());
            for (const pugi::xpath_node &x : c.select_nodes("descendant-or-self::*[@w14:paraId or @w14:textId]")) {
                x.node().remove_attribute("w14:paraId");
                x.node().remove_attribute("w14:textId");
            }
        }
        copies.push_back(std::move(copy));
    }
    join(original);
    for (const auto &copy : copies)
        join(copy);

    // Drawings need unique ids across the document.
    unsigned id = 1;
    for (const pugi::xpath_node &x : body.select_nodes(".//wp:docPr"))
        x.node().attribute("id").set_value(id++);

    if (open && isBlank(open) && !open.child("w:pPr").child("w:sectPr")) {
        pugi::xml_node previous = open.previous_sibling();
        while (previous && previous.type() != pugi::node_element)
            previous = previous.previous_sibling();
        if (previous && !is(previous, "w:tbl"))
            body.remove_child(open);
    }
    // A body keeps at least one paragraph.
    if (!body.child("w:p") && !body.child("w:tbl")) {
        if (sectPr)
            body.insert_child_before("w:p", sectPr);
        else
            body.append_child("w:p");
    }
    return BlockOutcome::Expanded;
}

void DocxDocument::editXml(const std::function<void(pugi::xml_node body, DocxPackage &package)> &edit)
{
    edit(d->body, d->package);
    d->indexValid = false;
}

std::optional<QByteArray> DocxDocument::toBytes(QString *error) const
{
    DocxPackage package = d->package;
    QByteArray main = serialize(d->doc);
    restoreLiteralMarkers(main);
    package.parts[d->mainPart] = std::move(main);
    return package.toBytes(error);
}

bool DocxDocument::save(const QString &path, QString *error) const
{
    const auto bytes = toBytes(error);
    return bytes && saveBytes(path, *bytes, error);
}

} // namespace drellow
