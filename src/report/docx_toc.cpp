/*
 * Finds the TOC fields in a document's text and either fills them with entries or strips their
 * marks. Both jobs start from the same scan, which pairs field marks on a stack and keeps complete
 * outermost TOC fields. Filling reads the field's switches, resolves paragraph styles to heading
 * levels, collects the matching headings while bookmarking them, then writes new entry paragraphs
 * in front of the old ones before removing those. Styles, bookmark names and the tab position are
 * worked out once per document and shared by its fields, while cached style levels hold for one
 * field only. Stripping leaves the entries, with their nested PAGEREF fields, in place.
 */
#include "report/docx_toc.h"

#include <cstring>
#include <map>
#include <set>
#include <vector>
#include <pugixml.hpp>
#include <QHash>
#include <QRegularExpression>
#include "report/docx_document.h"
#include "report/docx_package.h"
#include "report/docx_xml.h"

using namespace Qt::StringLiterals;

namespace drellow {

using namespace docx;

namespace {

// One complex field as marked in the text: its begin, instruction pieces, separator and end.
struct Field {
    pugi::xml_node begin;
    std::vector<pugi::xml_node> instructions;
    // Stays empty until the separator is met, which is how the scan tells instruction text from
    // result text.
    pugi::xml_node separate;
    pugi::xml_node end;
    // The pieces joined in order, as an instruction may be split over several w:instrText
    // elements.
    QString instruction;
};

// Walks depth first, so the marks come out in document order, which the pairing of begin and end
// relies on. mc:Fallback is passed over because it holds an alternative form of the content beside
// it, and its marks would be counted twice.
void collectMarks(pugi::xml_node node, std::vector<pugi::xml_node> &out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || is(child, "mc:Fallback"))
            continue;
        if (is(child, "w:fldChar") || is(child, "w:instrText"))
            out.push_back(child);
        else
            collectMarks(child, out);
    }
}

// TOC must stand as a whole word at the start: " TOC \o" matches, " PAGEREF _Toc1" and "TOCX" do
// not.
bool isTocInstruction(const QString &instruction)
{
    static const QRegularExpression toc(u"^\\s*TOC(\\s|$)"_s, QRegularExpression::CaseInsensitiveOption);
    return toc.match(instruction).hasMatch();
}

// The outermost TOC fields of the text, complete ones only, in document order.
std::vector<Field> tocFields(pugi::xml_node body)
{
    std::vector<pugi::xml_node> marks;
    collectMarks(body, marks);
    // Fields begun and not yet ended, innermost last. A mark belongs to the innermost one, so a
    // PAGEREF inside a TOC result takes its own instruction, separator and end.
    std::vector<Field> open;
    std::vector<Field> found;
    for (pugi::xml_node mark : marks) {
        if (is(mark, "w:instrText")) {
            // Once the separator has passed, the field's instruction is complete, and further
            // instruction text is not added to it.
            if (!open.empty() && !open.back().separate) {
                open.back().instructions.push_back(mark);
                open.back().instruction += textOf(mark);
            }
            continue;
        }
        const char *type = mark.attribute("w:fldCharType").value();
        if (std::strcmp(type, "begin") == 0) {
            open.push_back({mark, {}, {}, {}, {}});
        } else if (std::strcmp(type, "separate") == 0) {
            if (!open.empty())
                open.back().separate = mark;
        } else if (std::strcmp(type, "end") == 0 && !open.empty()) {
            Field field = open.back();
            open.pop_back();
            field.end = mark;
            // The stack is empty after the pop only for an outermost field; a TOC nested in
            // another field is left out, as is one without a separator.
            if (open.empty() && field.separate && isTocInstruction(field.instruction))
                found.push_back(field);
        }
    }
    return found;
}

// What a TOC instruction asks for; the defaults stand for switches that are absent.
struct TocSwitches {
    int from = 1;
    int to = 9;
    bool headingStyles = false;   // \o
    bool outlineLevels = false;   // \u
    bool links = false;           // \h
    bool pageNumbers = true;      // no \n
};

TocSwitches readSwitches(const QString &instruction)
{
    TocSwitches s;
    // Quotes and blanks are optional. An \o without a range matches nothing here and keeps levels
    // 1 to 9.
    static const QRegularExpression range(u"\\\\o\\s*\"?\\s*(\\d)\\s*-\\s*(\\d)"_s);
    if (const auto m = range.match(instruction); m.hasMatch()) {
        s.from = m.captured(1).toInt();
        s.to = m.captured(2).toInt();
    }
    s.headingStyles = instruction.contains(u"\\o"_s);
    s.outlineLevels = instruction.contains(u"\\u"_s);
    s.links = instruction.contains(u"\\h"_s);
    s.pageNumbers = !instruction.contains(u"\\n"_s);
    if (!s.headingStyles && !s.outlineLevels)
        s.headingStyles = true;   // a bare TOC lists the heading styles
    return s;
}

struct StyleInfo {
    QString name;      // lower case
    QString basedOn;
    // -1 means the style states no level, so the lookup goes on to the style it is based on.
    int outlineLevel = -1;   // 0..8, or -1
};

// The paragraph styles by id, read once. With an empty or unparsable part there are none, and
// every paragraph's style level is 0.
class Styles {
public:
    // stylesXml: the package's "word/styles.xml".
    explicit Styles(const QByteArray &stylesXml)
    {
        pugi::xml_document doc;
        if (stylesXml.isEmpty() || !doc.load_buffer(stylesXml.constData(), size_t(stylesXml.size())))
            return;
        for (pugi::xml_node style : doc.document_element().children("w:style")) {
            if (std::strcmp(style.attribute("w:type").value(), "paragraph") != 0)
                continue;
            const QString id = QString::fromUtf8(style.attribute("w:styleId").value());
            StyleInfo info;
            info.name = QString::fromUtf8(style.child("w:name").attribute("w:val").value()).toLower();
            info.basedOn = QString::fromUtf8(style.child("w:basedOn").attribute("w:val").value());
            if (pugi::xml_node level = style.child("w:pPr").child("w:outlineLvl"))
                info.outlineLevel = level.attribute("w:val").as_int(-1);
            // The default style applies to paragraphs that name no style.
            if (isOn(style.attribute("w:default")))
                defaultStyle_ = id;
            styles_[id] = info;
            if (info.name.startsWith(u"toc "_s))
                tocStyles_.insert(id);
        }
    }

    // The heading level (1..9) a paragraph of this style has for the switches, or 0.
    int level(QString id, const TocSwitches &s) const
    {
        if (id.isEmpty())
            id = defaultStyle_;
        static const QRegularExpression heading(u"^heading ([1-9])$"_s);
        // Follows the basedOn chain until a style decides. A style named "my title" based on
        // "heading 2" has no level itself, so the second round returns 2. The limit of 16 steps
        // ends the walk when styles are based on each other in a circle.
        for (int depth = 0; depth < 16 && !id.isEmpty(); ++depth) {
            const auto it = styles_.find(id);
            if (it == styles_.end())
                return 0;
            if (s.headingStyles) {
                if (const auto m = heading.match(it->second.name); m.hasMatch())
                    return m.captured(1).toInt();
            }
            // Outline levels count from 0 and TOC levels from 1, so 0 becomes 1 and 8 becomes 9. A
            // value of 9 means body text: it returns 0 at once, without asking the base style.
            if (it->second.outlineLevel >= 0)
                return it->second.outlineLevel < 9 ? it->second.outlineLevel + 1 : 0;
            id = it->second.basedOn;
        }
        return 0;
    }

    // Whether a paragraph without a style of its own can be a heading for some switches.
    bool defaultIsHeading() const
    {
        // Heading names are the one thing the lookup makes depend on the switches, so turning them
        // on covers the widest case; the level range is not looked at here.
        TocSwitches any;
        any.headingStyles = true;
        return level(QString(), any) != 0;
    }

    // Compares style ids, as an entry's w:pStyle refers to its style by id.
    bool hasTocStyle(int level) const { return tocStyles_.count(u"TOC"_s + QString::number(level)) != 0; }

private:
    std::map<QString, StyleInfo> styles_;
    std::set<QString> tocStyles_;
    QString defaultStyle_;
};

// Empty when the package has no styles part, which Styles reads as no styles.
QByteArray stylesPart(const DocxPackage &package)
{
    const auto part = package.parts.find(u"word/styles.xml"_s);
    return part == package.parts.end() ? QByteArray() : part->second;
}

bool insideTextBox(pugi::xml_node node)
{
    for (; node; node = node.parent())
        if (is(node, "w:txbxContent"))
            return true;
    return false;
}

// Tabs and vertical tabs become blanks to keep the entry on one line, with the tab before the page
// number as its only one. A heading of blanks alone comes out empty and gets no entry.
QString headingText(pugi::xml_node paragraph)
{
    QString text = paragraphText(paragraph).text;
    text.replace(u'\t', u' ').replace(u'\v', u' ').remove(u'\x01');
    return text.trimmed();
}

struct Heading {
    int level = 0;
    QString text;
    QString bookmark;
};

// Bookmark names and ids already used, so new "_Toc" bookmarks never collide with them.
struct Bookmarks {
    std::set<QString> names;
    long long nextId = 0;
    int counter = 0;

    explicit Bookmarks(pugi::xml_node body)
    {
        // Ids continue after the highest one in the body: with 3 and 7 in use, the next is 8.
        for (const pugi::xpath_node &n : body.select_nodes(".//w:bookmarkStart")) {
            names.insert(QString::fromUtf8(n.node().attribute("w:name").value()));
            nextId = std::max(nextId, n.node().attribute("w:id").as_llong() + 1);
        }
    }

    // The paragraph's own "_Toc" bookmark, or a new one around its content.
    QString mark(pugi::xml_node paragraph)
    {
        // Reusing an existing bookmark keeps references to it valid and stops repeated filling
        // from adding more.
        for (pugi::xml_node start : paragraph.children("w:bookmarkStart"))
            if (QString name = QString::fromUtf8(start.attribute("w:name").value()); name.startsWith(u"_Toc"_s))
                return name;
        QString name;
        // Tries _Toc100000001, then _Toc100000002 and so on, until a name is free.
        do
            name = u"_Toc"_s + QString::number(100000001 + counter++);
        while (names.count(name));
        names.insert(name);
        const std::string id = std::to_string(nextId++);
        // w:pPr has to stay the paragraph's first child, so the bookmark starts after it.
        pugi::xml_node props = paragraph.child("w:pPr");
        pugi::xml_node start = props ? paragraph.insert_child_after("w:bookmarkStart", props)
                                     : paragraph.prepend_child("w:bookmarkStart");
        start.append_attribute("w:id") = id.c_str();
        start.append_attribute("w:name") = name.toUtf8().constData();
        // The end carries the same id as the start; that is what pairs them.
        paragraph.append_child("w:bookmarkEnd").append_attribute("w:id") = id.c_str();
        return name;
    }
};

pugi::xml_node appendRun(pugi::xml_node parent)
{
    return parent.append_child("w:r");
}

void appendFieldChar(pugi::xml_node parent, const char *type)
{
    appendRun(parent).append_child("w:fldChar").append_attribute("w:fldCharType") = type;
}

void appendInstruction(pugi::xml_node parent, const QString &instruction)
{
    pugi::xml_node text = appendRun(parent).append_child("w:instrText");
    // Without this the blanks at either end of the instruction could be dropped.
    text.append_attribute("xml:space") = "preserve";
    text.text().set(instruction.toUtf8().constData());
}

void appendText(pugi::xml_node parent, const QString &text)
{
    pugi::xml_node t = appendRun(parent).append_child("w:t");
    t.append_attribute("xml:space") = "preserve";
    t.text().set(text.toUtf8().constData());
}

// The text width of the last section: where the page numbers' right tab stands.
int textWidthTwips(pugi::xml_node body)
{
    pugi::xml_node section = body.child("w:sectPr");
    const int page = section.child("w:pgSz").attribute("w:w").as_int(11906);
    const int left = section.child("w:pgMar").attribute("w:left").as_int(1800);
    const int right = section.child("w:pgMar").attribute("w:right").as_int(1800);
    const int width = page - left - right;
    return width > 1000 ? width : 8306;
}

class TocBuilder {
public:
    TocBuilder(pugi::xml_node body, const DocxPackage &package)
        : body_(body), styles_(stylesPart(package)), bookmarks_(body),
          tabPosition_(textWidthTwips(body))
    {
    }

    // Replaces the whole paragraphs from the field's begin to its end. The returns come before any
    // change to the tree, so a field that cannot be read stays untouched and uncounted. Afterwards
    // the nodes in field are gone and must not be used.
    void fill(const Field &field)
    {
        pugi::xml_node first = owningParagraph(field.begin);
        pugi::xml_node last = owningParagraph(field.end);
        if (!first || !last || first.parent() != last.parent())
            return;
        const TocSwitches switches = readSwitches(field.instruction);
        styleLevels_.clear();   // they depend on the switches
        // Paragraphs about to be removed must not be listed as headings, or entries would point at
        // bookmarks that vanish with them.
        std::set<pugi::xml_node_struct *> replaced;
        for (pugi::xml_node p = first;; p = p.next_sibling()) {
            if (!p)
                return;   // the end is not after the begin among the siblings
            replaced.insert(p.internal_object());
            // Siblings between begin and end may be tables or other containers, so the paragraphs
            // inside them are excluded too.
            for (const pugi::xpath_node &inner : p.select_nodes(".//w:p"))
                replaced.insert(inner.node().internal_object());
            if (p == last)
                break;
        }
        // Collected before new paragraphs are inserted, so the field's own new entries are not
        // scanned.
        std::vector<Heading> headings = collectHeadings(switches, replaced);
        pugi::xml_node parent = first.parent();
        // The anchor stays the old first paragraph; inserting before it each time keeps the
        // entries in heading order.
        pugi::xml_node anchor = first;
        pugi::xml_node props = first.child("w:pPr");
        pugi::xml_node current;
        for (size_t i = 0; i < headings.size(); ++i) {
            current = parent.insert_child_before("w:p", anchor);
            writeEntryProperties(current, headings[i].level);
            if (i == 0)
                openField(current, field.instruction);
            writeEntry(current, headings[i], switches);
        }
        // With no headings the field is kept with an empty result in one paragraph that takes over
        // the old formatting.
        if (!current) {
            current = parent.insert_child_before("w:p", anchor);
            if (props)
                current.append_copy(props);
            openField(current, field.instruction);
        }
        appendFieldChar(current, "end");
        for (pugi::xml_node p = first; p;) {
            // Fetched before the removal, after which p no longer leads to its sibling.
            pugi::xml_node next = p.next_sibling();
            const bool done = p == last;
            parent.remove_child(p);
            if (done)
                break;
            p = next;
        }
        ++filled_;
    }

    int filled() const { return filled_; }

private:
    // The headings in document order, each marked with its bookmark as it is found.
    std::vector<Heading> collectHeadings(const TocSwitches &switches,
                                         const std::set<pugi::xml_node_struct *> &excluded)
    {
        std::vector<Heading> headings;
        takeHeadings(body_, switches, excluded, headings);
        return headings;
    }

    void takeHeadings(pugi::xml_node root, const TocSwitches &switches,
                      const std::set<pugi::xml_node_struct *> &excluded, std::vector<Heading> &headings)
    {
        for (pugi::xml_node child : root.children())
            for (pugi::xml_node p : paragraphsOf(child))
                if (!excluded.count(p.internal_object()) && !insideTextBox(p))
                    takeHeading(p, switches, headings);
    }

    // The paragraph as an entry, if it is a heading for the switches.
    void takeHeading(pugi::xml_node p, const TocSwitches &switches, std::vector<Heading> &headings)
    {
        const int level = levelOf(p, switches);
        // With a range of 1-3, level 4 stops here, and so does 0, which means no heading.
        if (level < switches.from || level > switches.to)
            return;
        QString text = headingText(p);
        if (text.isEmpty())
            return;
        // The bookmark is made only now, so paragraphs that get no entry are left unchanged.
        headings.push_back({level, std::move(text), bookmarks_.mark(p)});
    }

    int levelOf(pugi::xml_node paragraph, const TocSwitches &switches)
    {
        pugi::xml_node props = paragraph.child("w:pPr");
        if (switches.outlineLevels) {
            if (pugi::xml_node own = props.child("w:outlineLvl")) {
                const int level = own.attribute("w:val").as_int(9);
                return level >= 0 && level < 9 ? level + 1 : 0;
            }
        }
        // A report has thousands of paragraphs of a handful of styles: each style's level is
        // worked out once.
        const QByteArray style(props.child("w:pStyle").attribute("w:val").value());
        // A paragraph without a style has the empty key, which resolves to the default style.
        auto known = styleLevels_.constFind(style);
        if (known == styleLevels_.constEnd())
            known = styleLevels_.insert(style, styles_.level(QString::fromUtf8(style), switches));
        return *known;
    }

    void writeEntryProperties(pugi::xml_node paragraph, int level) const
    {
        pugi::xml_node props = paragraph.append_child("w:pPr");
        const QString style = u"TOC"_s + QString::number(level);
        props.append_child("w:pStyle").append_attribute("w:val") = style.toUtf8().constData();
        pugi::xml_node tab = props.append_child("w:tabs").append_child("w:tab");
        tab.append_attribute("w:val") = "right";
        tab.append_attribute("w:leader") = "dot";
        tab.append_attribute("w:pos") = std::to_string(tabPosition_).c_str();
        // When the document lacks the TOC style, direct indents show the nesting: level 3 gets 420
        // * 2 = 840 twips.
        if (!styles_.hasTocStyle(level) && level > 1)
            props.append_child("w:ind").append_attribute("w:left") = std::to_string(420 * (level - 1)).c_str();
    }

    // Leaves the field open in its result part; fill closes it in the last entry's paragraph.
    static void openField(pugi::xml_node paragraph, const QString &instruction)
    {
        appendFieldChar(paragraph, "begin");
        appendInstruction(paragraph, instruction);
        appendFieldChar(paragraph, "separate");
    }

    static void writeEntry(pugi::xml_node paragraph, const Heading &heading, const TocSwitches &switches)
    {
        // With links on, the text, tab and page number all go inside the hyperlink, so the whole
        // entry leads to the heading.
        pugi::xml_node target = paragraph;
        if (switches.links) {
            target = paragraph.append_child("w:hyperlink");
            target.append_attribute("w:anchor") = heading.bookmark.toUtf8().constData();
            target.append_attribute("w:history") = "1";
        }
        appendText(target, heading.text);
        if (!switches.pageNumbers)
            return;
        appendRun(target).append_child("w:tab");
        appendFieldChar(target, "begin");
        appendInstruction(target, u" PAGEREF "_s + heading.bookmark + u" \\h "_s);
        // Nothing stands between separator and end: the number is unknown until the pages are laid
        // out.
        appendFieldChar(target, "separate");
        appendFieldChar(target, "end");
    }

    pugi::xml_node body_;
    Styles styles_;
    QHash<QByteArray, int> styleLevels_;   // for the switches of the field being filled
    Bookmarks bookmarks_;
    int tabPosition_;
    int filled_ = 0;
};

// Drops the run as well once only its properties remain. A run with text or another mark is kept,
// so marks sharing a run can be removed one after another.
void removeMark(pugi::xml_node mark)
{
    pugi::xml_node run = mark.parent();
    run.remove_child(mark);
    if (!is(run, "w:r"))
        return;
    for (pugi::xml_node child = run.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && !is(child, "w:rPr"))
            return;
    run.parent().remove_child(run);
}

} // namespace

// A TOC field counts only if it is outermost and has both separator and end.
bool holdsTableOfContents(pugi::xml_node root)
{
    return !tocFields(root).empty();
}

int fillTablesOfContents(DocxDocument &document)
{
    int filled = 0;
    // The cells of the tables the report wrote are paragraphs of a style based on the default
    // one, with no outline level of its own: only when the default style makes headings must
    // the contents look into them.
    const bool cellsMayBeHeadings = Styles(document.part(u"word/styles.xml"_s)).defaultIsHeading();
    // The default style is checked beforehand because the choice of how to treat written tables is
    // an argument of this call.
    document.editXml([&](pugi::xml_node body, DocxPackage &package) {
        const std::vector<Field> fields = tocFields(body);
        // Without a TOC field the styles and bookmarks need not be read for building, and the
        // result stays 0.
        if (fields.empty())
            return;
        TocBuilder builder(body, package);
        for (const Field &field : fields)
            builder.fill(field);
        filled = builder.filled();
    }, cellsMayBeHeadings ? DocxDocument::WrittenTables::AsElements : DocxDocument::WrittenTables::LeftAsWritten);
    return filled;
}

int unwrapTablesOfContents(DocxDocument &document)
{
    int removed = 0;
    document.editXml([&](pugi::xml_node body, DocxPackage &) {
        // Only the TOC's own marks are in field; those of PAGEREF fields within the entries are
        // not, so they survive.
        for (const Field &field : tocFields(body)) {
            removeMark(field.begin);
            for (pugi::xml_node instruction : field.instructions)
                removeMark(instruction);
            removeMark(field.separate);
            removeMark(field.end);
            ++removed;
        }
    });
    return removed;
}

} // namespace drellow
