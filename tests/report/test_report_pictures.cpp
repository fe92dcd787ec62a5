// The reports' pictures read back by python-docx: inline PNG drawings at print resolution in
// every built-in book and in the tables report, the data source line under the curve, and the
// package parts (media, relationships, content type, drawing ids) right however often a
// picture marker stands.
#include "docx_reader.h"
#include "docx_test_support.h"
#include "report_project_fixture.h"

#include <set>
#include <QBuffer>
#include <QImage>
#include "report/docx_picture.h"
#include "report/report_commands.h"
#include "report/report_pictures.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;
using namespace drellow::reporttest;

namespace {

const QString kSource = u"长沙站 1981—2010年日降水统计"_s;

// A part of the saved package, as the package reader takes it from the zip.
QByteArray zipEntry(const QString &path, const char *name)
{
    QString error;
    const auto package = DocxPackage::read(path, &error);
    if (!package)
        return {};
    const auto it = package->parts.find(QString::fromUtf8(name));
    return it == package->parts.end() ? QByteArray() : it->second;
}

QJsonArray pictures(const QJsonObject &dump)
{
    return dump[u"pictures"_s].toArray();
}

// The paragraph texts after the first paragraph that holds a drawing.
QStringList textsAfterFirstDrawing(const QJsonObject &dump)
{
    QStringList out;
    bool seen = false;
    for (const QJsonValue &block : dump[u"blocks"_s].toArray()) {
        const QJsonObject o = block.toObject();
        if (seen && o.contains(u"p"_s))
            out.append(o[u"p"_s].toString());
        seen = seen || o[u"drawings"_s].toInt() > 0;
    }
    return out;
}

TEST(ReportPictures, EveryBookAndTheTablesReportCarryBothPicturesAndTheDataSource)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    for (int report = 0; report <= 3; ++report) {   // 0: the tables report, 1..3: the books
        SCOPED_TRACE(report);
        QTemporaryDir dir;
        ProjectModel project = reportProject(report == 2 ? 1 : 3);
        project.controlRateSource = kSource;
        const QString out = dir.filePath(u"report.docx"_s);
        const ReportOutcome outcome = report == 0 ? writeTablesReport(project, out, nullptr)
                                                  : writeBuiltinBook(report, project, out, nullptr, ContentsPages::Left);
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        const QJsonObject dump = readBack(out);
        const QJsonArray shapes = pictures(dump);
        ASSERT_EQ(shapes.size(), 2);
        std::set<int> ids;
        for (const QJsonValue &v : shapes) {
            const QJsonObject picture = v.toObject();
            EXPECT_EQ(picture[u"type"_s].toInt(), 3);   // python-docx's WD_INLINE_SHAPE.PICTURE
            EXPECT_EQ(picture[u"content_type"_s].toString(), u"image/png"_s);
            EXPECT_EQ(picture[u"dpi"_s].toArray().at(0).toInt(), 300);
            // 300 dpi: the pixels are the size on the page (EMU, 914400 an inch) times 300 an inch.
            const double inches = picture[u"width"_s].toDouble() / 914400;
            EXPECT_NEAR(picture[u"px"_s].toArray().at(0).toDouble(), inches * 300, 1.0);
            ids.insert(picture[u"docPr"_s].toInt());
        }
        EXPECT_EQ(ids.size(), 2u);
        EXPECT_TRUE(shapes.at(0).toObject()[u"descr"_s].toString().contains(u"湖南-长沙"_s));
        EXPECT_EQ(textsAfterFirstDrawing(dump).value(0), dataSourceLine(kSource));
        EXPECT_FALSE(paragraphs(dump).join(u'\n').contains(u"【*"_s));
    }
}

TEST(DocxPicture, MarkersWithTextAroundAndRepeatedShareOnePartAndGetTheirOwnIds)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    // A template that already holds a drawing (a chart, id 7): new ids stay clear of it.
    const QByteArray existing =
        "<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
        "<wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"7\" name=\"old\"/>"
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/></a:graphic>"
        "</wp:inline></w:drawing></w:r></w:p>";
    DocxDocument document = documentWithBody(existing + para(u"前【*图甲*】后"_s) + para(u"【*图甲*】"_s) + para(u"左【*图乙*】右"_s));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const DocxPicture picture{png, QSize(40, 20), u"图"_s};

    EXPECT_EQ(replaceWithPicture(document, u"【*图甲*】", picture, u"\r说明"_s), 2);
    EXPECT_EQ(replaceWithPicture(document, u"【*图乙*】", picture), 1);
    EXPECT_EQ(replaceWithPicture(document, u"【*图丙*】", picture), 0);   // no such marker: nothing added
    EXPECT_EQ(replaceWithPicture(document, u"【*图乙*】", {}), 0);         // no picture

    QTemporaryDir dir;
    const QJsonObject dump = saveAndRead(document, dir);
    const QString path = dir.filePath(u"out.docx"_s);
    // The text around a marker stays on its sides, in order; the text after starts a paragraph.
    EXPECT_EQ(str(paragraphs(dump)), str({u""_s, u"前"_s, u"说明后"_s, u""_s, u"说明"_s, u"左右"_s}));
    const QJsonArray blocks = dump[u"blocks"_s].toArray();
    ASSERT_EQ(blocks.size(), 6);
    for (const int block : {1, 3, 5})
        EXPECT_EQ(blocks.at(block).toObject()[u"drawings"_s].toInt(), 1) << block;
    const QJsonArray runs = blocks.at(5).toObject()[u"runs"_s].toArray();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs.at(0).toArray().at(0).toString(), u"左"_s);
    EXPECT_EQ(runs.at(1).toArray().at(0).toString(), QString());   // the drawing's run
    EXPECT_EQ(runs.at(2).toArray().at(0).toString(), u"右"_s);

    QJsonArray shapes = pictures(dump);
    ASSERT_EQ(shapes.size(), 4);
    EXPECT_EQ(shapes.at(0).toObject()[u"docPr"_s].toInt(), 7);
    shapes.removeFirst();
    std::set<int> ids{7};
    for (const QJsonValue &v : shapes) {
        EXPECT_EQ(v.toObject()[u"type"_s].toInt(), 3);
        EXPECT_GT(v.toObject()[u"docPr"_s].toInt(), 7);
        ids.insert(v.toObject()[u"docPr"_s].toInt());
        EXPECT_EQ(v.toObject()[u"px"_s].toArray().at(0).toInt(), 40);
        EXPECT_EQ(v.toObject()[u"width"_s].toInt(), 40 * 9525);
    }
    EXPECT_EQ(ids.size(), 4u);
    // One media part per call, one PNG default among the content types.
    EXPECT_FALSE(zipEntry(path, "word/media/drellow-picture1.png").isEmpty());
    EXPECT_FALSE(zipEntry(path, "word/media/drellow-picture2.png").isEmpty());
    EXPECT_TRUE(zipEntry(path, "word/media/drellow-picture3.png").isEmpty());
    EXPECT_EQ(QString::fromUtf8(zipEntry(path, "[Content_Types].xml")).count(u"Extension=\"png\""_s), 1);
    const QString rels = QString::fromUtf8(zipEntry(path, "word/_rels/document.xml.rels"));
    EXPECT_EQ(rels.count(u"relationships/image\""_s), 2) << rels.toStdString();
}

TEST(ReportPictures, ZoneTargetsComeFromTheResultsAndTheSiteStandsInForNoZones)
{
    ProjectModel project = reportProject(2);
    const QList<chart::ZoneTarget> zones = zoneTargets(project.zones);
    ASSERT_EQ(zones.size(), 2);
    for (int k = 1; k <= 2; ++k) {
        const chart::ZoneTarget &z = zones.at(k - 1);
        EXPECT_EQ(z.name, project.zones.record(k).name);
        EXPECT_DOUBLE_EQ(z.targetRate, 80);
        EXPECT_EQ(QString::number(z.achievedRate) + u'%', resultText(project.zones.record(k), u"实际年径流总量控制率(%)"_s));
        EXPECT_EQ(QString::number(z.requiredVolume), resultText(project.zones.record(k), u"控制容积(m3)"_s));
        EXPECT_EQ(QString::number(z.providedVolume), resultText(project.zones.record(k), u"实际控制容积(m3)"_s));
    }
    ProjectModel empty;
    empty.zones.site().results.set(Indicator::TargetRate, u"85%"_s);
    empty.zones.site().results.set(Indicator::AchievedRate, u"-"_s);
    const QList<chart::ZoneTarget> site = zoneTargets(empty.zones);
    ASSERT_EQ(site.size(), 1);
    EXPECT_DOUBLE_EQ(site.at(0).targetRate, 85);
    EXPECT_DOUBLE_EQ(site.at(0).achievedRate, 0);
}

TEST(ReportPictures, TheCurveIsPrintedAtThreeHundredDotsAnInch)
{
    const ProjectModel project = reportProject(1);
    QImage curve;
    ASSERT_TRUE(curve.loadFromData(curvePicturePng(project), "PNG"));
    EXPECT_EQ(qRound(curve.dotsPerMeterX() * 0.0254), 300);
    EXPECT_GT(curve.width(), 1500);
    QImage zones;
    ASSERT_TRUE(zones.loadFromData(zoneChartPng(project.zones), "PNG"));
    EXPECT_EQ(qRound(zones.dotsPerMeterY() * 0.0254), 300);
}

} // namespace
