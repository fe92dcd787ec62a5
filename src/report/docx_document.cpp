#include "report/docx_document.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <pugixml.hpp>
#include "report/blank_docx.h"
#include "report/doc_table.h"
#include "report/docx_block.h"
#include "report/docx_package.h"
#include "report/docx_paragraph_index.h"
#include "report/docx_table_texts.h"
#include "report/docx_table_xml.h"
#include "report/docx_xml.h"
#include "core/input_limits.h"
#include "report/error_message.h"

using namespace Qt::StringLiterals;

namespace drellow {

using namespace docx;

namespace {

constexpr char16_t MarkerOpen = MarkerOpenChar;   // 【: every marker of the reports starts with it

const char TemplateContentType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
const char DocumentContentType[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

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
    TableTexts tables;      // the tables written without a marker in their cells
    QByteArray cellStyle;   // the paragraph style of written table cells, or empty

    // Before a pass that looks into every paragraph: the written tables as elements.
    void materializeTables() { tables.materialize(body); }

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
    pugi::xml_node append(QStringView text);
    DocxPackage packageToSave() const;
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
    // The part is saved as UTF-8, so its declaration says so (one after stray bytes at the start
    // escaped the reader's look at the declaration and was written back declaring anything).
    for (pugi::xml_node node = impl->doc.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_declaration && node.attribute("encoding"))
            node.attribute("encoding").set_value("UTF-8");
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

// The name of the next block after node, or null.
const char *nextBlock(pugi::xml_node node)
{
    for (node = node.next_sibling(); node; node = node.next_sibling()) {
        if (isBlock(node, true))
            return node.name();
    }
    return nullptr;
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
// found by later searches), otherwise as its XML text, written once for every occurrence.
struct DocxDocument::Impl::TablePlacement {
    const DocTable &table;
    bool asElements = holdsMarkerBracket(table);
    int text = -1;   // its number among the table texts, once written
};

pugi::xml_node DocxDocument::Impl::insertTableAfter(pugi::xml_node paragraph, TablePlacement &placement)
{
    if (placement.asElements) {
        pugi::xml_node tbl = insertTable(paragraph.parent(), paragraph, placement.table, cellStyle);
        index.refreshAll(tbl);
        return tbl;
    }
    if (placement.text < 0)
        placement.text = tables.add(tableContentXml(placement.table, cellStyle));
    return tables.insertPlaceholder(paragraph.parent(), paragraph, placement.text);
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
    if (blankParagraphMayGo(before))
        removeParagraph(before);
    else
        index.refresh(before);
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
    pugi::xml_node last = lastBodyElement(body);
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

DocxDocument::BlockOutcome DocxDocument::expandBlock(QStringView startMarker, QStringView endMarker,
                                                     const QStringList &copyPrefixes)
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
    d->index.invalidate();
    docx::expandBlock(d->body, *start, *end, copyPrefixes);
    return BlockOutcome::Expanded;
}

void DocxDocument::editXml(const std::function<void(pugi::xml_node body, DocxPackage &package)> &edit,
                           WrittenTables tables)
{
    if (tables == WrittenTables::AsElements)
        d->materializeTables();
    edit(d->body, d->package);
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

// The package with the main part as it is now: the tree serialised, the written tables in place.
DocxPackage DocxDocument::Impl::packageToSave() const
{
    QByteArray xml;
    {
        ByteArrayXmlWriter writer(xml);
        doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    }
    QByteArray main = tables.withTables(xml);
    restoreLiteralMarkers(main);   // values from the project read as they are
    DocxPackage out = package;
    out.parts[mainPart] = std::move(main);
    return out;
}

std::optional<QByteArray> DocxDocument::toBytes(QString *error) const
{
    return d->packageToSave().toBytes(error);
}

bool DocxDocument::save(const QString &path, QString *error) const
{
    return d->packageToSave().write(path, error);
}

} // namespace drellow
