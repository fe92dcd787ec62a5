// Tables of contents filled when a report is written, read back by python-docx.
#include "docx_test_support.h"

#include "report/doc_table.h"
#include "report/docx_toc.h"
#include <pugixml.hpp>

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;

namespace {

QByteArray styled(const char *style, const QString &text)
{
    return "<w:p><w:pPr><w:pStyle w:val=\"" + QByteArray(style) + "\"/></w:pPr><w:r><w:t xml:space=\"preserve\">"
        + text.toUtf8() + "</w:t></w:r></w:p>";
}

QByteArray fieldRuns(const QByteArray &instruction)
{
    return "<w:r><w:fldChar w:fldCharType=\"begin\" w:dirty=\"true\"/></w:r><w:r><w:instrText xml:space=\"preserve\">"
        + instruction + "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
}

// The whole field in one paragraph, its result a request to update it.
QByteArray oneParagraphToc(const QByteArray &instruction)
{
    return "<w:p>" + fieldRuns(instruction) + "<w:r><w:t>请更新目录</w:t></w:r>"
        + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

// The field as Word writes it: old entries with their own PAGEREF fields over several
// paragraphs, the end in a paragraph of its own.
QByteArray wordStyleToc(const QByteArray &instruction)
{
    const QByteArray oldEntry = "<w:r><w:t>旧条目</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                "<w:r><w:instrText> PAGEREF _Toc1 \\h </w:instrText></w:r>"
                                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r>"
                                "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    return "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>" + fieldRuns(instruction) + oldEntry + "</w:p>"
         + "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>" + oldEntry + "</w:p>"
         + "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

// Headings of three levels, one deeper, one paragraph with its own outline level, an empty
// heading and the contents' own heading (outline level 9), around the table of contents.
QByteArray bodyWith(const QByteArray &toc)
{
    return styled("TOCHeading", u"目  录"_s) + toc + para(u"目录后"_s)
         + styled("Heading1", u"一、概况"_s) + para(u"正文"_s)
         + styled("Heading2", u"1.1 位置"_s) + styled("Heading3", u"1.1.1 细节"_s)
         + "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr></w:p>"
         + "<w:p><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:r><w:t>附录</w:t></w:r></w:p>"
         + "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r><w:t>二、计算</w:t></w:r><w:r><w:tab/></w:r>"
           "<w:r><w:t>结果</w:t></w:r></w:p>";
}

struct Block {
    QString text;
    QString style;
    QStringList links;
    QStringList bookmarks;
    QStringList instructions;
    QStringList marks;
};

std::vector<Block> blocks(const QJsonObject &dump)
{
    std::vector<Block> out;
    auto strings = [](const QJsonValue &v) {
        QStringList list;
        for (const QJsonValue &s : v.toArray())
            list.append(s.toString());
        return list;
    };
    for (const QJsonValue &b : dump[u"blocks"_s].toArray()) {
        const QJsonObject o = b.toObject();
        out.push_back({o[u"text"_s].toString(), o[u"style"_s].toString(), strings(o[u"links"_s]),
                       strings(o[u"bookmarks"_s]), strings(o[u"instr"_s]), strings(o[u"fld"_s])});
    }
    return out;
}

// Field marks in document order nest properly: every begin has one separate at most and an end.
bool fieldsBalanced(const std::vector<Block> &all)
{
    std::vector<int> separators;
    for (const Block &b : all)
        for (const QString &mark : b.marks) {
            if (mark == u"begin"_s) {
                separators.push_back(0);
            } else if (mark == u"separate"_s) {
                if (separators.empty() || ++separators.back() > 1)
                    return false;
            } else if (mark == u"end"_s) {
                if (separators.empty())
                    return false;
                separators.pop_back();
            }
        }
    return separators.empty();
}

QString allTextOf(const std::vector<Block> &all)
{
    QString text;
    for (const Block &b : all)
        text += b.text + u'\n';
    return text;
}

TEST(TableOfContents, FilledWithTheHeadingsTheSwitchesSelect)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    struct Case {
        const char *label;
        QByteArray toc;
        QStringList entries;   // "style|text"
        bool links;
        bool pageNumbers;
    };
    const QStringList allLevels{u"toc 1|一、概况"_s, u"toc 2|1.1 位置"_s, u"toc 3|1.1.1 细节"_s,
                                u"toc 1|附录"_s, u"toc 2|二、计算 结果"_s};
    const QList<Case> cases{
        {"outline levels too", oneParagraphToc(R"( TOC \o "1-3" \h \z \u )"), allLevels, true, true},
        {"as Word writes it", wordStyleToc(R"( TOC \o "1-3" \h \z \u )"), allLevels, true, true},
        {"two heading levels", oneParagraphToc(R"( TOC \o "1-2" \h )"),
         {u"toc 1|一、概况"_s, u"toc 2|1.1 位置"_s, u"toc 2|二、计算 结果"_s}, true, true},
        {"no links, no page numbers", oneParagraphToc(R"( TOC \o "1-1" \n )"), {u"toc 1|一、概况"_s}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        DocxDocument doc = documentWithBody(bodyWith(c.toc));
        EXPECT_EQ(fillTablesOfContents(doc), 1);
        const QJsonObject dump = saveAndRead(doc, dir);
        EXPECT_EQ(dump[u"dirty"_s].toInt(), 0);
        const std::vector<Block> all = blocks(dump);
        ASSERT_TRUE(fieldsBalanced(all));

        // The entries stand between the contents' heading and the paragraph after the field.
        ASSERT_EQ(all.at(0).text, u"目  录"_s);
        QStringList entries;
        size_t i = 1;
        for (; i < all.size() && all[i].text != u"目录后"_s; ++i)
            entries.append(all[i].style + u'|' + all[i].text.section(u'\t', 0, 0));
        EXPECT_EQ(str(entries), str(c.entries));
        ASSERT_LT(i, all.size());
        ASSERT_EQ(all.size(), 1 + size_t(c.entries.size()) + 1 + 7);

        // The first entry opens the field with the template's instruction; each entry links to
        // a bookmark its heading carries and asks for that bookmark's page.
        ASSERT_FALSE(all[1].instructions.isEmpty());
        EXPECT_TRUE(all[1].instructions.first().trimmed().startsWith(u"TOC "_s));
        QStringList headingMarks;
        for (size_t h = i + 1; h < all.size(); ++h)
            headingMarks += all[h].bookmarks;
        for (qsizetype e = 0; e < c.entries.size(); ++e) {
            const Block &entry = all[size_t(e) + 1];
            const QStringList pageRefs = entry.instructions.filter(u"PAGEREF"_s);
            EXPECT_EQ(entry.text.endsWith(u'\t'), c.pageNumbers) << e;
            EXPECT_EQ(pageRefs.size(), c.pageNumbers ? 1 : 0) << e;
            EXPECT_EQ(entry.links.size(), c.links ? 1 : 0) << e;
            if (c.links) {
                EXPECT_TRUE(headingMarks.contains(entry.links.value(0))) << e;
                if (c.pageNumbers) {
                    EXPECT_TRUE(pageRefs.value(0).contains(entry.links.value(0))) << e;
                }
            }
        }
        // Headings keep their text; the old result is gone.
        EXPECT_EQ(all[i + 1].text, u"一、概况"_s);
        EXPECT_FALSE(allTextOf(all).contains(u"请更新目录"_s) || allTextOf(all).contains(u"旧条目"_s));
    }
}

TEST(TableOfContents, UnwrappedForConversionTheEntriesKeepTheirPageReferences)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    DocxDocument doc = documentWithBody(bodyWith(wordStyleToc(R"( TOC \o "1-3" \h \z \u )")));
    ASSERT_EQ(fillTablesOfContents(doc), 1);
    EXPECT_EQ(unwrapTablesOfContents(doc), 1);
    EXPECT_EQ(unwrapTablesOfContents(doc), 0);
    const std::vector<Block> all = blocks(saveAndRead(doc, dir));
    ASSERT_TRUE(fieldsBalanced(all));
    QStringList instructions;
    int entries = 0;
    for (const Block &b : all) {
        instructions += b.instructions;
        entries += b.style.startsWith(u"toc "_s);
    }
    EXPECT_EQ(entries, 5);
    EXPECT_EQ(instructions.filter(u"TOC"_s).size(), 0);
    EXPECT_EQ(instructions.filter(u"PAGEREF"_s).size(), 5);

    // A document without a table of contents is left as it is.
    DocxDocument plain = documentWithBody(styled("Heading1", u"一、概况"_s));
    EXPECT_EQ(fillTablesOfContents(plain), 0);
    EXPECT_TRUE(blocks(saveAndRead(plain, dir, u"plain.docx"_s)).at(0).bookmarks.isEmpty());
}



// The cells of the tables a report writes are paragraphs of the default style: they are
// entries exactly when that style makes headings, as they would be in a word processor.
TEST(TableOfContents, TableCellsAreEntriesOnlyWhenTheDefaultStyleIsAHeading)
{
    struct Case {
        const char *name;
        bool defaultIsHeading;
        int expectedCellTexts;   // the cell itself, and its entry if any
    };
    const Case cases[] = {{"plain default style", false, 1}, {"default style with an outline level", true, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocxPackage package = packageWithBody(oneParagraphToc("TOC \\o \"1-3\" \\u") + para(u"【*表*】"_s));
        QByteArray &styles = package.parts[u"word/styles.xml"_s];
        const QByteArray normalEnd = "<w:jc w:val=\"both\"/></w:pPr></w:style>";
        ASSERT_TRUE(styles.contains(normalEnd));
        if (c.defaultIsHeading)
            styles.replace(styles.indexOf(normalEnd), normalEnd.size(),
                           "<w:jc w:val=\"both\"/><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>");
        QString error;
        auto document = DocxDocument::fromBytes(package.toBytes(&error).value_or(QByteArray()), &error);
        ASSERT_TRUE(document) << error.toStdString();
        DocTable table(1, 1);
        table.setText(1, 1, u"格中文字"_s);
        ASSERT_EQ(document->replaceWithTable(u"【*表*】", table), 1);
        fillTablesOfContents(*document);
        EXPECT_EQ(document->text().count(u"格中文字"_s), c.expectedCellTexts) << document->text().toStdString();
    }
}

// Headings in tables and content controls are entries, paragraphs in text boxes never, and
// markup that only looks like a paragraph (a comment, CDATA, an attribute value) is no heading.
TEST(TableOfContents, HeadingsInTablesAndControlsCountTextBoxesAndLookalikesDoNot)
{
    const QByteArray textBox =
        "<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + styled("Heading1", u"框内标题"_s)
        + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r><w:r><w:t>框外</w:t></w:r></w:p>";
    const QByteArray tableHeading = "<w:tbl><w:tr><w:tc>" + styled("Heading2", u"格中标题"_s) + para(u"格中"_s)
                                  + "</w:tc></w:tr></w:tbl>";
    const QByteArray look = "<!-- <w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>注释</w:t></w:r></w:p> -->"
                            "<w:p><w:r><w:t xml:space=\"preserve\" w:x=\"&gt;<w:p>\">属性</w:t></w:r></w:p>"
                            "<w:p><w:r><w:t><![CDATA[</w:p><w:p w:val=\"Heading1\">]]></w:t></w:r></w:p>";
    const QByteArray sdt = "<w:sdt><w:sdtContent>" + styled("Heading3", u"控件标题"_s) + "</w:sdtContent></w:sdt>";
    const QByteArray headings = styled("Heading1", u"一、概况"_s) + para(u"正文"_s) + textBox + tableHeading + look
                              + sdt + "<w:p><w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr><w:r><w:t>自带级别</w:t></w:r></w:p>"
                              + "<w:p/>" + styled("Heading2", u"1.1 位置"_s);
    for (const QByteArray &instruction : {QByteArray(R"( TOC \o "1-3" \h \z \u )"), QByteArray(R"( TOC \o "2-2" )")}) {
        SCOPED_TRACE(instruction.toStdString());
        const QByteArray body = oneParagraphToc(instruction) + para(u"前"_s) + headings + headings;
        DocxDocument asElements = documentWithBody(body);
        EXPECT_EQ(fillTablesOfContents(asElements), 1);
        const QString text = asElements.text();
        EXPECT_EQ(text.count(u"框内标题"_s), 2) << "a text box's paragraph is no entry";
        EXPECT_EQ(text.count(u"注释"_s), 0);
        EXPECT_GE(asElements.text().count(u"1.1 位置"_s), 4) << "two headings, two entries";
    }
}

} // namespace
