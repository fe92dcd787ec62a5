#include "report/docx_document.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <pugixml.hpp>
#include "report/ahead_builder.h"
#include "report/blank_docx.h"
#include "report/doc_table.h"
#include "report/docx_block.h"
#include "report/docx_deferred_tables.h"
#include "report/docx_frozen_sections.h"
#include "report/docx_main_part_stream.h"
#include "report/docx_package.h"
#include "report/docx_paragraph_index.h"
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

// A small part (content types, styles) as UTF-8 XML.
QByteArray serialize(const pugi::xml_document &doc)
{
    QByteArray bytes;
    ByteArrayXmlWriter writer(bytes);
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return bytes;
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
// Latin font without Chinese glyphs. Returns whether it changed anything.
bool ensureEastAsianDefaultFont(pugi::xml_node root)
{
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
        return false;
    fonts.append_attribute("w:eastAsia") = "宋体";
    return true;
}

constexpr char CellStyleId[] = "DrellowTableText";

// The paragraph style of the cells of the tables a report writes: no spacing or indents (the
// body's would crowd narrow columns), text to the left and 10.5 pt, on top of the default
// paragraph style as a cell paragraph without a style would be. Added when the styles lack
// it; returns its id, or empty when it cannot be had (that id taken by another kind of style).
QByteArray ensureCellStyle(pugi::xml_node root, bool &changed)
{
    const char *defaultStyle = nullptr;
    for (pugi::xml_node style : root.children("w:style")) {
        const bool paragraph = std::strcmp(style.attribute("w:type").value(), "paragraph") == 0;
        if (std::strcmp(style.attribute("w:styleId").value(), CellStyleId) == 0)
            return paragraph ? QByteArray(CellStyleId) : QByteArray();
        if (paragraph && !defaultStyle && isOn(style.attribute("w:default")))
            defaultStyle = style.attribute("w:styleId").value();
    }
    pugi::xml_node style = root.append_child("w:style");
    style.append_attribute("w:type") = "paragraph";
    style.append_attribute("w:customStyle") = "1";
    style.append_attribute("w:styleId") = CellStyleId;
    style.append_child("w:name").append_attribute("w:val") = "计算表格文字";
    if (defaultStyle && *defaultStyle)
        style.append_child("w:basedOn").append_attribute("w:val") = defaultStyle;
    pugi::xml_node pPr = style.append_child("w:pPr");
    pugi::xml_node spacing = pPr.append_child("w:spacing");
    for (const auto &[name, value] : {std::pair{"w:before", "0"}, {"w:after", "0"}, {"w:line", "240"}, {"w:lineRule", "auto"}})
        spacing.append_attribute(name) = value;
    pugi::xml_node ind = pPr.append_child("w:ind");
    for (const char *name : {"w:left", "w:leftChars", "w:right", "w:rightChars", "w:firstLine", "w:firstLineChars"})
        ind.append_attribute(name) = "0";
    pPr.append_child("w:jc").append_attribute("w:val") = "left";
    pugi::xml_node rPr = style.append_child("w:rPr");
    rPr.append_child("w:rFonts").append_attribute("w:hint") = "eastAsia";
    rPr.append_child("w:sz").append_attribute("w:val") = "21";
    rPr.append_child("w:szCs").append_attribute("w:val") = "21";
    changed = true;
    return CellStyleId;
}

// The styles a report relies on; returns the cell style's id, empty when the package has no
// styles part that can be read (the cells then carry their properties themselves).
QByteArray prepareStyles(DocxPackage &package)
{
    auto styles = package.parts.find(u"word/styles.xml"_s);
    if (styles == package.parts.end())
        return {};
    pugi::xml_document doc;
    if (!doc.load_buffer(styles->second.constData(), size_t(styles->second.size()), ParseOptions)
        || !is(doc.document_element(), "w:styles"))
        return {};
    pugi::xml_node root = doc.document_element();
    bool changed = ensureEastAsianDefaultFont(root);
    QByteArray cellStyle = ensureCellStyle(root, changed);
    if (changed)
        styles->second = serialize(doc);
    return cellStyle;
}

} // namespace

struct DocxDocument::Impl {
    DocxPackage package;
    QString mainPart;
    pugi::xml_document doc;
    pugi::xml_node body;
    // Paragraphs whose text holds "【", the only places a report marker can be, and the
    // tokens each holds; every edit below tells it what it changed.
    ParagraphIndex index;
    DeferredTables tables;
    FrozenSections sections;
    QByteArray cellStyle;   // the paragraph style of written table cells, or empty

    // Before a pass that looks into every paragraph: the finished sections and the deferred
    // tables as elements (the sections first: they hold stand-ins of tables).
    void materializeTables()
    {
        thawSections();
        tables.materialize(body);
    }
    void thawSections()
    {
        if (!sections.empty()) {
            sections.thaw(body);
            index.invalidate();
        }
    }

    // The body elements [first, stop) are finished: their paragraphs leave the index and the
    // elements are kept as text.
    pugi::xml_node freeze(pugi::xml_node first, pugi::xml_node stop)
    {
        for (pugi::xml_node node = first; node && node != stop; node = node.next_sibling())
            if (node.type() == pugi::node_element)
                index.forgetAll(node);
        return sections.freeze(first, stop);
    }

    // The paragraphs whose text can hold needle: those of the index for a needle with "【",
    // every paragraph otherwise.
    std::vector<pugi::xml_node> paragraphsFor(QStringView needle)
    {
        if (needle.contains(QChar(MarkerOpen)))
            return index.candidates(needle);
        materializeTables();
        std::vector<pugi::xml_node> all;
        collectParagraphs(body, all);
        return all;
    }

    void removeParagraph(pugi::xml_node paragraph)
    {
        index.forget(paragraph);
        paragraph.parent().remove_child(paragraph);
    }

    struct TablePlacement;
    int placeTables(pugi::xml_node paragraph, const QString &needle, TablePlacement &placement);
    pugi::xml_node placeTableAt(pugi::xml_node paragraph, const ParagraphText &text, int pos, int length,
                                TablePlacement &placement);
    pugi::xml_node insertTableAfter(pugi::xml_node paragraph, TablePlacement &placement);
    int fillTokens(pugi::xml_node paragraph, const QHash<QString, QString> &values);
    // A small document of the given body, writing tables as one with cellStyle: where a
    // section or a copy is made apart from its document. Null when the body cannot be read.
    static std::optional<DocxDocument> scratch(const QByteArray &body, const QByteArray &cellStyle);
    // A stretch finished in another document goes in before `before` (null: at the end).
    void takeIn(pugi::xml_node parent, pugi::xml_node before, MadeSection::Content &section);
    pugi::xml_node append(QStringView text);
    class FilledCopies;
    std::optional<MarkerPlace> findFirst(QStringView marker, pugi::xml_node after = {}, int afterPos = 0) const;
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
    impl->index = ParagraphIndex(impl->body);
    if (impl->index.markerOpenings() > limits::MaxTemplateMarkers) {
        setError(error, u"文档中的替换标记超过%1个，不予处理"_s.arg(limits::MaxTemplateMarkers));
        return std::nullopt;
    }
    makeDocumentContentType(impl->package, impl->mainPart);
    impl->cellStyle = prepareStyles(impl->package);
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
    d->materializeTables();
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
    d->materializeTables();
    std::vector<pugi::xml_node> all;
    collectParagraphs(d->body, all);
    return int(all.size());
}

int DocxDocument::tableCount() const
{
    d->thawSections();
    return int(d->body.select_nodes(".//w:tbl").size());
}

bool DocxDocument::contains(QStringView marker) const
{
    if (marker.isEmpty())
        return false;
    if (marker.contains(QChar(MarkerOpen)))
        return d->index.contains(marker);
    for (pugi::xml_node p : d->paragraphsFor(marker))
        if (paragraphText(p).text.contains(marker))
            return true;
    return false;
}

int DocxDocument::count(QStringView marker) const
{
    if (marker.isEmpty())
        return 0;
    if (marker.contains(QChar(MarkerOpen)))
        return d->index.count(marker);
    int n = 0;
    for (pugi::xml_node p : d->paragraphsFor(marker))
        n += int(paragraphText(p).text.count(marker));
    return n;
}

int DocxDocument::replaceAll(QStringView marker, QStringView text)
{
    if (marker.isEmpty())
        return 0;
    const QString needle = marker.toString();
    const QString replacement = text.toString();
    int total = 0;
    for (pugi::xml_node p : d->paragraphsFor(needle)) {
        std::vector<pugi::xml_node> produced;
        const int replaced = replaceInParagraph(p, needle, replacement, &produced);
        total += replaced;
        if (replaced > 0)
            for (pugi::xml_node q : produced)
                d->index.refresh(q);
    }
    return total;
}

// One reading of the paragraph finds its tokens; they are replaced from the last to the
// first, so no text is read twice and replacement text is never searched.
int DocxDocument::Impl::fillTokens(pugi::xml_node paragraph, const QHash<QString, QString> &values)
{
    const ParagraphText pt = paragraphText(paragraph);
    std::vector<Replacement> hits;
    forEachMarkerToken(pt.text, [&](int start, int length) {
        const auto value = values.constFind(QStringView(pt.text).mid(start, length).toString());
        if (value != values.constEnd() && editable(pt, start, length))
            hits.push_back({start, length, splitLines(*value)});
    });
    if (hits.empty())
        return 0;
    std::vector<pugi::xml_node> produced{paragraph};
    replaceRanges(pt, hits, &produced);
    for (pugi::xml_node q : produced)
        index.refresh(q);
    return int(hits.size());
}

int DocxDocument::replaceMarkers(const QHash<QString, QString> &values)
{
    if (values.isEmpty())
        return 0;
    int total = 0;
    for (pugi::xml_node p : d->index.holdingAnyOf(values.keys()))
        total += d->fillTokens(p, values);
    return total;
}

QSet<QString> DocxDocument::markerTokens() const
{
    d->thawSections();   // finished sections may still hold tokens no pass fills
    return d->index.tokens();
}

QSet<QString> DocxDocument::openMarkerTokens() const
{
    return d->index.tokens();
}

QString DocxDocument::literal(const QString &text)
{
    return literalText(text);
}

namespace {

bool isBlock(pugi::xml_node node, bool sectionBreak)
{
    return node.type() == pugi::node_element
        && (is(node, "w:p") || is(node, "w:tbl") || is(node, "w:sdt") || (sectionBreak && is(node, "w:sectPr")));
}

// The name of the next block after node (a finished section counts as the block it starts
// with), or null.
const char *nextBlock(pugi::xml_node node)
{
    for (node = node.next_sibling(); node; node = node.next_sibling()) {
        if (const char *edge = FrozenSections::edgeBlock(node, true))
            return edge;
        if (isBlock(node, true))
            return node.name();
    }
    return nullptr;
}

// The name of the last block from node back (node included), or null.
const char *blockFrom(pugi::xml_node node)
{
    for (; node; node = node.previous_sibling()) {
        if (const char *edge = FrozenSections::edgeBlock(node, false))
            return edge;
        if (isBlock(node, false))
            return node.name();
    }
    return nullptr;
}

const char *previousBlock(pugi::xml_node node)
{
    return blockFrom(node.previous_sibling());
}

// A block's name as a constant (null for any other): other threads read it while this one
// edits the body, and names compare as pointers.
const char *blockNameConstant(const char *name)
{
    for (const char *known : {"w:p", "w:tbl", "w:sdt"})
        if (name && std::strcmp(name, known) == 0)
            return known;
    return nullptr;
}

// Whether some text starts with one of the prefixes; a lookup per prefix length, not per prefix.
bool anyStartsWithOneOf(const QSet<QString> &texts, const QStringList &prefixes)
{
    const QSet<QString> wanted(prefixes.cbegin(), prefixes.cend());
    QSet<qsizetype> lengths;
    for (const QString &prefix : prefixes)
        lengths.insert(prefix.size());
    for (const QString &text : texts)
        for (const qsizetype length : lengths)
            if (text.size() >= length && wanted.contains(text.left(length)))
                return true;
    return false;
}

// The block before `before`'s place among parent's children (null before: the end).
const char *previousBlockAt(pugi::xml_node parent, pugi::xml_node before)
{
    return blockFrom(before ? before.previous_sibling() : parent.last_child());
}

bool isNamed(const char *name, const char *wanted)
{
    return name && std::strcmp(name, wanted) == 0;
}

bool hasSectionBreak(pugi::xml_node paragraph)
{
    return bool(paragraph.child("w:pPr").child("w:sectPr"));
}

bool holdsMarkerBracket(const DocTable &table)
{
    for (int r = 1; r <= table.rowCount(); ++r)
        for (int c = 1; c <= table.columnCount(); ++c)
            if (table.cell(r, c).text.contains(QChar(MarkerOpen)))
                return true;
    return false;
}

// The paragraphs in the order of the document (the index keeps no order).
std::vector<pugi::xml_node> inDocumentOrder(std::vector<pugi::xml_node> paragraphs, pugi::xml_node body)
{
    if (paragraphs.size() < 2)
        return paragraphs;
    QSet<const void *> wanted;
    for (pugi::xml_node p : paragraphs)
        wanted.insert(p.internal_object());
    std::vector<pugi::xml_node> all;
    collectParagraphs(body, all);
    std::vector<pugi::xml_node> ordered;
    for (pugi::xml_node p : all)
        if (wanted.contains(p.internal_object()))
            ordered.push_back(p);
    return ordered;
}

} // namespace

// How replaceWithTable puts its table: as elements when its cells hold "【" (they must be
// found by later searches), otherwise as a stand-in for its XML, written once for every
// occurrence.
struct DocxDocument::Impl::TablePlacement {
    const DocTable &table;
    bool asElements = holdsMarkerBracket(table);
    int deferred = -1;
};

pugi::xml_node DocxDocument::Impl::insertTableAfter(pugi::xml_node paragraph, TablePlacement &placement)
{
    if (placement.asElements) {
        pugi::xml_node tbl = insertTable(paragraph.parent(), paragraph, placement.table, cellStyle);
        index.refreshAll(tbl);
        return tbl;
    }
    if (placement.deferred < 0)
        placement.deferred = tables.add(packTable(placement.table, cellStyle));
    return tables.insertStandIn(paragraph.parent(), paragraph, placement.deferred);
}

// Cuts the paragraph around the marker and puts the table between the two halves; a half
// left empty goes, unless the format needs it: a cell and the body end with a paragraph,
// and two tables must not touch. Returns the half after the table, if it stays.
pugi::xml_node DocxDocument::Impl::placeTableAt(pugi::xml_node paragraph, const ParagraphText &text, int pos,
                                                int length, TablePlacement &placement)
{
    const Cursor cursor = replaceRange(text, pos, length, QString());
    pugi::xml_node before = paragraph;
    pugi::xml_node after = owningParagraph(splitParagraph(cursor));
    insertTableAfter(before, placement);
    if (isBlank(after) && !hasSectionBreak(after) && isNamed(nextBlock(after), "w:p")) {
        removeParagraph(after);
        after = pugi::xml_node();
    }
    if (!isBlank(before) || hasSectionBreak(before) || isNamed(previousBlock(before), "w:tbl"))
        index.refresh(before);
    else
        removeParagraph(before);
    return after;
}

// Every occurrence in the paragraph, and then in the part after each table, gets a table.
int DocxDocument::Impl::placeTables(pugi::xml_node paragraph, const QString &needle, TablePlacement &placement)
{
    int placed = 0;
    for (pugi::xml_node current = paragraph; current;) {
        const ParagraphText pt = paragraphText(current);
        const int pos = findEditable(pt, needle, 0);
        if (pos < 0) {
            index.refresh(current);
            break;
        }
        ++placed;
        current = placeTableAt(current, pt, pos, int(needle.size()), placement);
    }
    return placed;
}

int DocxDocument::replaceWithTable(QStringView marker, const DocTable &table)
{
    if (marker.isEmpty())
        return 0;
    const QString needle = marker.toString();
    Impl::TablePlacement placement{table};
    int total = 0;
    for (pugi::xml_node p : inDocumentOrder(d->paragraphsFor(needle), d->body))
        total += d->placeTables(p, needle, placement);
    return total;
}

// Appends text to the last paragraph of the body (a new one when the body ends otherwise);
// returns that paragraph.
pugi::xml_node DocxDocument::Impl::append(QStringView text)
{
    pugi::xml_node last = lastBodyElement(body, FrozenSections::isStandIn);
    if (!is(last, "w:p")) {
        const pugi::xml_node sectPr = finalSectionProperties(body);
        last = sectPr ? body.insert_child_before("w:p", sectPr) : body.append_child("w:p");
    }
    pugi::xml_node run = last.append_child("w:r");
    pugi::xml_node t = run.append_child("w:t");
    setText(t, QString());
    const pugi::xml_node end = owningParagraph(insertText({t, 0}, text.toString()).t);
    // The new paragraphs run from the one appended to up to the one holding the end.
    for (pugi::xml_node p = last; p; p = p.next_sibling()) {
        index.refresh(p);
        if (p == end)
            break;
    }
    return last;
}

void DocxDocument::appendText(QStringView text)
{
    d->append(text);
}

void DocxDocument::appendFinishedSection(QStringView text, const std::function<void()> &fill)
{
    const pugi::xml_node first = d->append(text);
    const pugi::xml_node before = first.previous_sibling();
    if (fill)
        fill();
    // From the paragraph appended to (still there: fill edits only the section's markers) to the
    // open last paragraph, which the next append joins.
    const pugi::xml_node start = before ? before.next_sibling() : d->body.first_child();
    pugi::xml_node open = lastBodyElement(d->body, FrozenSections::isStandIn);
    if (!is(open, "w:p"))
        open = finalSectionProperties(d->body);
    if (start && start != open)
        d->freeze(start, open);
}

// ---- Sections made apart ------------------------------------------------------------------

std::optional<DocxDocument> DocxDocument::Impl::scratch(const QByteArray &body, const QByteArray &cellStyle)
{
    auto impl = std::make_unique<Impl>();
    const QByteArray xml = "<w:document><w:body>" + body + "</w:body></w:document>";
    if (!impl->doc.load_buffer(xml.constData(), size_t(xml.size()), ParseOptions | pugi::parse_pi))
        return std::nullopt;
    impl->body = impl->doc.document_element().child("w:body");
    impl->index = ParagraphIndex(impl->body);
    impl->cellStyle = cellStyle;
    return DocxDocument(std::move(impl));
}

namespace {

QByteArray printed(pugi::xml_node node)
{
    QByteArray out;
    ByteArrayXmlWriter writer(out);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

// The open last paragraph of a body and what follows it (the final section properties), as
// text; empty when the body does not end with a paragraph.
QByteArray bodyEnd(pugi::xml_node body, pugi::xml_node *open = nullptr)
{
    const pugi::xml_node last = lastBodyElement(body, FrozenSections::isStandIn);
    if (!is(last, "w:p"))
        return {};
    if (open)
        *open = last;
    QByteArray end;
    for (pugi::xml_node node = last; node; node = node.next_sibling())
        end += printed(node);
    return end;
}

} // namespace

struct DocxDocument::SectionMaker::Skeleton {
    QByteArray end;                    // bodyEnd of the document when the maker was made
    const char *previous = nullptr;    // the block before that end
    QByteArray cellStyle;
};

struct DocxDocument::MadeSection::Content {
    QByteArray endBefore;   // the document's end it was made for
    const char *previousBefore = nullptr;   // and the block before that end
    QByteArray text;        // the finished stretch
    const char *first = nullptr;
    const char *last = nullptr;
    std::vector<PackedTable> tables;   // numbered from 0 in text
};

DocxDocument::MadeSection::MadeSection() = default;
DocxDocument::MadeSection::MadeSection(MadeSection &&) noexcept = default;
DocxDocument::MadeSection &DocxDocument::MadeSection::operator=(MadeSection &&) noexcept = default;
DocxDocument::MadeSection::~MadeSection() = default;

DocxDocument::SectionMaker DocxDocument::sectionMaker() const
{
    auto skeleton = std::make_shared<SectionMaker::Skeleton>();
    pugi::xml_node open;
    skeleton->end = bodyEnd(d->body, &open);
    skeleton->previous = open ? blockNameConstant(previousBlock(open)) : nullptr;
    skeleton->cellStyle = d->cellStyle;
    SectionMaker maker;
    maker.skeleton_ = std::move(skeleton);
    return maker;
}

DocxDocument::MadeSection DocxDocument::SectionMaker::make(QStringView text,
                                                          const std::function<void(DocxDocument &scratch)> &fill) const
{
    MadeSection made;
    if (!skeleton_ || skeleton_->end.isEmpty())
        return made;
    // The block before the end stands before it, as in the document: what is placed at the
    // section's start may look at it.
    QByteArray body;
    if (skeleton_->previous)
        body += '<' + QByteArray(skeleton_->previous) + "/>";
    std::optional<DocxDocument> small = Impl::scratch(body + skeleton_->end, skeleton_->cellStyle);
    if (!small)
        return made;
    DocxDocument &scratch = *small;
    scratch.appendFinishedSection(text, [&] { fill(scratch); });

    // The body is now the block before, the section's stand-in and the end, which must be the
    // end it began with.
    pugi::xml_node open;
    if (bodyEnd(scratch.d->body, &open) != skeleton_->end)
        return made;
    const pugi::xml_node standIn = open.previous_sibling();
    const auto [begin, end] = scratch.d->sections.texts(standIn);
    if (end != begin + 1 || standIn.previous_sibling() != (skeleton_->previous ? scratch.d->body.first_child() : pugi::xml_node()))
        return made;
    auto content = std::make_unique<MadeSection::Content>();
    content->endBefore = skeleton_->end;
    content->previousBefore = skeleton_->previous;
    content->text = scratch.d->sections.text(begin);
    content->first = FrozenSections::edgeBlock(standIn, true);
    content->last = FrozenSections::edgeBlock(standIn, false);
    content->tables = scratch.d->tables.takeAll();
    made.content_ = std::move(content);
    return made;
}

bool DocxDocument::appendMadeSection(MadeSection section)
{
    if (!section.content_)
        return false;
    MadeSection::Content &content = *section.content_;
    pugi::xml_node open;
    if (bodyEnd(d->body, &open) != content.endBefore || blockNameConstant(previousBlock(open)) != content.previousBefore)
        return false;
    d->takeIn(open.parent(), open, content);
    return true;
}

void DocxDocument::Impl::takeIn(pugi::xml_node parent, pugi::xml_node before, MadeSection::Content &section)
{
    // What stays until the document is saved is copied here, not kept where the other thread
    // made it: there it would hold on to pages among that thread's short-lived memory, which
    // this thread cannot use, and a report of thousands of zones grew by a third.
    const int offset = tables.count();
    for (PackedTable &table : section.tables) {
        table.bytes = QByteArray(table.bytes.constData(), table.bytes.size());
        tables.add(std::move(table));
    }
    // With room for what the contents add to a heading, its bookmark, in place.
    QByteArray text;
    text.reserve(section.text.size() + 256);
    text.append(DeferredTables::renumbered(section.text, offset));
    sections.insert(parent, before, std::move(text), section.first, section.last);
}

// The first occurrence of marker on editable text after position afterPos of paragraph
// after (from the start of the document when after is null).
std::optional<MarkerPlace> DocxDocument::Impl::findFirst(QStringView marker, pugi::xml_node after, int afterPos) const
{
    std::vector<pugi::xml_node> all;
    collectParagraphs(body, all);
    auto p = all.begin();
    if (after)
        p = std::find(all.begin(), all.end(), after);
    for (bool first = bool(after); p != all.end(); ++p, first = false) {
        const int pos = findEditable(paragraphText(*p), marker, first ? afterPos : 0);
        if (pos >= 0)
            return MarkerPlace{*p, pos, int(marker.size())};
    }
    return std::nullopt;
}

// Each copy of a repeat block is filled as soon as its neighbours are in place and kept
// finished once no later copy joins it.
class DocxDocument::Impl::FilledCopies final : public BlockCopies, private ApartCopies {
public:
    FilledCopies(Impl &d, const std::function<void(qsizetype)> &fill, const ApartFill *apart)
        : d_(d), fill_(fill), apartFill_(apart)
    {
    }

    void added(qsizetype, const std::vector<pugi::xml_node> &elements, pugi::xml_node joined) override
    {
        // The first question after the cut rebuilds the index from the body; after that it is
        // told what each copy changed.
        d_.index.refresh(joined);
        for (pugi::xml_node element : elements)
            d_.index.refreshAll(element);
    }

    void complete(qsizetype copy) override { fill_(copy); }

    pugi::xml_node finished(pugi::xml_node first, pugi::xml_node stop) override { return d_.freeze(first, stop); }

    ApartCopies *apart() override { return apartFill_ ? this : nullptr; }

private:
    // A copy made apart: its finished text, the block before it that it was made after, and
    // what the document's thread does when it is taken in.
    struct MadeCopy {
        MadeSection::Content section;
        const char *previous = nullptr;
        std::function<void()> taken;
        bool made = false;
    };

    void start(std::shared_ptr<const CopyTexts> texts, qsizetype count) override
    {
        texts_ = std::move(texts);
        count_ = count;
        // After the next copy comes what the document ends with, as it would in the body.
        sectionEnd_ = bool(finalSectionProperties(d_.body));
    }

    void take(qsizetype copy, pugi::xml_node parent, pugi::xml_node before) override
    {
        const bool fill = apartFill_->wanted(copy);
        const char *previous = blockNameConstant(previousBlockAt(parent, before));
        std::optional<MadeCopy> made = made_ ? made_->take(copy) : std::nullopt;
        if (!made || !made->made || !fill || !sameName(made->previous, previous))
            made = make(*texts_, d_.cellStyle, copy, previous, sectionEnd_, fill);
        if (made->made)
            d_.takeIn(parent, before, made->section);
        if (fill && made->taken)
            made->taken();
        if (copy + 1 == count_) {
            made_.reset();   // its threads read the records: gone before the document goes on
        } else if (!made_ && fill) {
            // The first copy, made here, shows what a filled copy ends with: every later one
            // is made on other threads as if after such a copy (and made again here should
            // one turn out otherwise).
            startMaking(copy + 1, made->section.last ? made->section.last : previous);
        }
    }

    void startMaking(qsizetype first, const char *previous)
    {
        const CopyTexts &source = *texts_;
        const QByteArray cellStyle = d_.cellStyle;
        const bool sectionEnd = sectionEnd_;
        made_.emplace(first, count_, CopiesMadeAhead, processorThreads(),
                      [this, &source, cellStyle, previous, sectionEnd](qsizetype copy) {
                          return make(source, cellStyle, copy, previous, sectionEnd, true);
                      });
    }

    // Copy number copy, in a small document holding a block named previous, the copy and
    // the next copy's first block; filled if fill.
    MadeCopy make(const CopyTexts &source, const QByteArray &cellStyle, qsizetype copy, const char *previous,
                  bool sectionEnd, bool fill) const
    {
        MadeCopy made;
        made.previous = previous;
        QByteArray body;
        if (previous)
            body += '<' + QByteArray(previous) + "/>";
        body += "<?drellow-copy?>" + source.copy(copy) + "<?drellow-copy?>";
        if (source.firstBlock())   // the next copy, as far as filling this one looks at it
            body += '<' + QByteArray(source.firstBlock()) + "/>";
        if (sectionEnd)
            body += "<w:sectPr/>";
        std::optional<DocxDocument> small = Impl::scratch(body, cellStyle);
        if (!small)
            return made;
        DocxDocument &scratch = *small;
        if (fill)
            made.taken = apartFill_->fill(copy, scratch);
        Impl &s = *scratch.d;
        const auto isBoundary = [](pugi::xml_node n) {
            return n.type() == pugi::node_pi && std::strcmp(n.name(), "drellow-copy") == 0;
        };
        const pugi::xml_node begin = s.body.find_child(isBoundary);
        pugi::xml_node end = begin.next_sibling();
        while (end && !isBoundary(end))
            end = end.next_sibling();
        if (!begin || !end)
            return made;
        made.made = true;
        if (begin.next_sibling() == end)
            return made;   // an empty copy
        const pugi::xml_node standIn = s.freeze(begin.next_sibling(), end);
        const auto [first, last] = s.sections.texts(standIn);
        if (last != first + 1) {
            made.made = false;
            return made;
        }
        made.section.text = s.sections.text(first);
        made.section.first = FrozenSections::edgeBlock(standIn, true);
        made.section.last = FrozenSections::edgeBlock(standIn, false);
        made.section.tables = s.tables.takeAll();
        return made;
    }

    static bool sameName(const char *a, const char *b) { return a == b || (a && b && std::strcmp(a, b) == 0); }


    // Enough to keep every thread busy, a few megabytes.
    static constexpr qsizetype CopiesMadeAhead = 64;

    Impl &d_;
    const std::function<void(qsizetype)> &fill_;
    const ApartFill *apartFill_;
    std::shared_ptr<const CopyTexts> texts_;
    qsizetype count_ = 0;
    bool sectionEnd_ = false;
    std::optional<AheadBuilder<MadeCopy>> made_;
};

DocxDocument::BlockOutcome DocxDocument::expandBlock(QStringView startMarker, QStringView endMarker,
                                                     const QStringList &copyPrefixes,
                                                     const std::function<void(qsizetype copy)> &fillCopy,
                                                     const ApartFill *apart)
{
    if (startMarker.isEmpty() || endMarker.isEmpty())
        return BlockOutcome::NoStart;
    if (!startMarker.contains(QChar(MarkerOpen)) || !endMarker.contains(QChar(MarkerOpen)))
        d->materializeTables();   // plain text may be found in any table
    const std::optional<MarkerPlace> start = d->findFirst(startMarker);
    if (!start)
        return BlockOutcome::NoStart;
    const std::optional<MarkerPlace> end = d->findFirst(endMarker, start->paragraph, start->pos + start->length);
    if (!end)
        return BlockOutcome::NoEnd;   // the document stays as it is
    // A small block copied for thousands of zones can grow past any document read in.
    if (docx::blockNodeCount(d->body, *start, *end) * (copyPrefixes.size() + 1) > limits::MaxXmlTags)
        return BlockOutcome::TooLarge;
    // A copy made apart sees only itself: no marker a copy's prefix makes may stand elsewhere
    // (its filling would reach it there), and no finished section may hide one.
    if (apart && (!d->sections.empty() || anyStartsWithOneOf(d->index.tokens(), copyPrefixes)))
        apart = nullptr;
    d->index.invalidate();
    if (!fillCopy) {
        docx::expandBlock(d->body, *start, *end, copyPrefixes);
        return BlockOutcome::Expanded;
    }
    Impl::FilledCopies copies(*d, fillCopy, apart);
    docx::expandBlock(d->body, *start, *end, copyPrefixes, &copies);
    return BlockOutcome::Expanded;
}

void DocxDocument::editXml(const std::function<void(pugi::xml_node body, DocxPackage &package, FrozenSections &sections)> &edit,
                           WrittenTables tables)
{
    if (tables == WrittenTables::AsElements)
        d->materializeTables();
    edit(d->body, d->package, d->sections);
    d->index.invalidate();
}

QByteArray DocxDocument::part(const QString &name) const
{
    const auto it = d->package.parts.find(name);
    return it == d->package.parts.end() ? QByteArray() : it->second;
}

QString DocxDocument::mainPartPath() const
{
    return d->mainPart;
}

std::optional<QByteArray> DocxDocument::toBytes(QString *error) const
{
    // The main text is written as it is compressed: for a report of thousands of zones it
    // is hundreds of megabytes, most of it tables kept packed until now.
    MainPartStream main(d->doc, d->tables, d->sections);
    return d->package.toBytes(error, {{d->mainPart, &main}});
}

bool DocxDocument::save(const QString &path, QString *error) const
{
    MainPartStream main(d->doc, d->tables, d->sections);
    return d->package.write(path, error, {{d->mainPart, &main}});
}

} // namespace drellow
