// The document's marker index against a full reading of the text: after every kind of edit,
// the indexed answers (count, contains, the set of tokens) equal what a scan of every
// paragraph finds.
#include "docx_test_support.h"

#include <functional>
#include <QRegularExpression>
#include <QSet>
#include <pugixml.hpp>
#include "report/doc_table.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;

namespace {

using Edit = std::function<void(DocxDocument &)>;

// The tokens of one paragraph's text, written as a pattern rather than a scan: the shortest
// "【*...*】" that holds no other "【*".
QSet<QString> scannedTokens(const QString &paragraph)
{
    static const QRegularExpression token(u"【\\*(?:(?!【\\*).)*?\\*】"_s,
                                          QRegularExpression::DotMatchesEverythingOption);
    QSet<QString> out;
    for (auto it = token.globalMatch(paragraph); it.hasNext();)
        out.insert(it.next().captured());
    return out;
}

// Every paragraph read afresh (text() walks the whole body); a match never spans two.
QStringList paragraphTexts(const DocxDocument &document)
{
    QStringList texts = document.text().split(u'\r');
    texts.removeLast();   // text() ends every paragraph with "\r"
    return texts;
}

// The needles whose answers are compared: every token the scan finds, the ones the cases
// use, and pieces of markers, which the index cannot answer by token alone.
const QStringList FixedNeedles{
    u"【*a*】"_s, u"【*b*】"_s, u"【*1-a*】"_s, u"【*2-a*】"_s, u"【*t*】"_s, u"【*cell*】"_s,
    u"【*new*】"_s, u"【*"_s, u"*】"_s, u"【*a"_s, u"a*】【*"_s, u"【*x"_s,
};

void expectIndexMatchesScan(const DocxDocument &document, const std::string &where)
{
    SCOPED_TRACE(where);
    const QStringList texts = paragraphTexts(document);
    QSet<QString> expectedTokens;
    for (const QString &p : texts)
        expectedTokens.unite(scannedTokens(p));
    EXPECT_EQ(document.markerTokens(), expectedTokens) << str(texts);

    QSet<QString> needles(FixedNeedles.cbegin(), FixedNeedles.cend());
    needles.unite(expectedTokens);
    for (const QString &needle : std::as_const(needles)) {
        int expected = 0;
        for (const QString &p : texts)
            expected += int(p.count(needle));
        EXPECT_EQ(document.count(needle), expected) << needle.toStdString() << " in " << str(texts);
        EXPECT_EQ(document.contains(needle), expected > 0) << needle.toStdString();
    }
}

DocTable tableWithCells(const QString &first, const QString &second)
{
    DocTable t(2, 2);
    t.setText(1, 1, first);
    t.setText(2, 2, second);
    t.merge(1, 1, 1, 2);
    return t;
}

struct IndexCase {
    const char *name;
    QByteArray body;
    std::vector<Edit> edits;   // the index is compared with a scan after each
};

const QByteArray Body = para(u"文【*a*】与【*1-a*】"_s) + para(u"【*t*】"_s) + para(u"前【*t*】中【*t*】后"_s)
    + "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>"
      "<w:p><w:r><w:t>格【*</w:t></w:r><w:r><w:t>b*】</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
    + para(u"【*开始*】块【*a*】"_s) + para(u"【*b*】【*结束*】尾【*2-a*】"_s);

const IndexCase Cases[] = {
    {"replace a marker by text with breaks and markers", Body,
     {[](DocxDocument &d) { d.replaceAll(u"【*a*】", u"甲\r【*new*】乙\n【*b*】"); }}},
    {"replace plain text by a marker", Body,
     {[](DocxDocument &d) { d.replaceAll(u"文", u"【*new*】\r文"); },
      [](DocxDocument &d) { d.replaceAll(u"与", u"【*"); }}},
    {"break a marker apart from its end", Body,
     {[](DocxDocument &d) { d.replaceAll(u"a*】", u"x"); },
      [](DocxDocument &d) { d.replaceAll(u"【*x", u"【*b*】"); }}},
    {"fill several markers in one pass", Body,
     {[](DocxDocument &d) {
         d.replaceMarkers({{u"【*a*】"_s, u"一\r二"_s}, {u"【*1-a*】"_s, u"【*new*】"_s}, {u"【*b*】"_s, QString()}});
     }}},
    {"tables in place of markers, paragraphs emptied and removed", Body,
     {[](DocxDocument &d) { d.replaceWithTable(u"【*t*】", tableWithCells(u"x"_s, u"y"_s)); },
      [](DocxDocument &d) { d.appendText(u"【*new*】\r【*t*】\r"_s); },
      [](DocxDocument &d) { d.replaceWithTable(u"【*t*】", tableWithCells(u"z"_s, u"w"_s)); }}},
    {"a table whose cells hold markers, then filled", Body,
     {[](DocxDocument &d) { d.replaceWithTable(u"【*t*】", tableWithCells(u"【*cell*】"_s, u"甲\r【*a*】"_s)); },
      [](DocxDocument &d) { d.replaceAll(u"【*cell*】", u"格"); },
      [](DocxDocument &d) { d.replaceMarkers({{u"【*a*】"_s, u"值"_s}}); }}},
    {"a table in place of a plain word", Body,
     {[](DocxDocument &d) { d.replaceWithTable(u"与", tableWithCells(u"【*cell*】"_s, QString())); }}},
    {"expand a repeat block with numbered copies", Body,
     {[](DocxDocument &d) { d.expandBlock(u"【*开始*】", u"【*结束*】", {u"【*1-"_s, u"【*2-"_s}); },
      [](DocxDocument &d) { d.replaceAll(u"【*1-a*】", u"一"); }}},
    {"append paragraphs", Body,
     {[](DocxDocument &d) { d.appendText(u"【*new*】\r\n末【*a*】\r"_s); },
      [](DocxDocument &d) { d.replaceMarkers({{u"【*new*】"_s, u"新"_s}}); }}},
    {"delete paragraphs through the XML", Body,
     {[](DocxDocument &d) {
         d.editXml([](pugi::xml_node body, DocxPackage &) { body.remove_child(body.child("w:p")); });
     },
      [](DocxDocument &d) { d.replaceAll(u"【*t*】", u"【*a*】"); }}},
};

TEST(ParagraphIndex, IndexedSearchEqualsFullScanAfterEveryKindOfEdit)
{
    for (const IndexCase &c : Cases) {
        DocxDocument document = documentWithBody(c.body);
        expectIndexMatchesScan(document, std::string(c.name) + ": opened");
        for (size_t i = 0; i < c.edits.size(); ++i) {
            c.edits[i](document);
            expectIndexMatchesScan(document, std::string(c.name) + ": after edit " + std::to_string(i + 1));
        }
    }
}

// Project values are inserted as literal text: they read as markers but are never found as
// one, whatever edits follow.
TEST(ParagraphIndex, LiteralValuesNeverCountAsMarkers)
{
    DocxDocument document = documentWithBody(para(u"【*a*】和【*b*】"_s));
    document.replaceMarkers({{u"【*a*】"_s, DocxDocument::literal(u"名【*b*】"_s)}});
    EXPECT_EQ(document.count(u"【*b*】"), 1);
    EXPECT_EQ(document.markerTokens(), QSet<QString>{u"【*b*】"_s});
    EXPECT_EQ(document.replaceAll(u"【*b*】", u"乙"), 1);
    EXPECT_FALSE(document.contains(u"【*b*】"));
    EXPECT_EQ(document.text(), u"名【*b*】和乙\r"_s);
}

} // namespace
