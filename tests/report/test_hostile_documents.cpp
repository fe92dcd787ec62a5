// Hostile templates and project texts against the document layer and the reports: deep
// nesting, huge parts, masses of markers, characters XML does not allow, and markers typed
// into zone names. Each gives a message or a correct document that a strict reader opens.
#include "docx_test_support.h"
#include "report_project_fixture.h"

#include <functional>
#include <QDir>
#include <QThread>
#include "core/input_limits.h"
#include "core/temporary_files.h"
#include "report/office_conversion.h"
#include "report/markers.h"
#include "report/report_commands.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;
using namespace drellow::reporttest;

namespace {

// A paragraph whose one run sits inside depth levels of smart tags (containers the text
// search walks into).
QByteArray nestedParagraph(int depth, const QByteArray &text)
{
    QByteArray xml = "<w:p>";
    for (int i = 0; i < depth; ++i)
        xml += "<w:smartTag>";
    xml += "<w:r><w:t>" + text + "</w:t></w:r>";
    for (int i = 0; i < depth; ++i)
        xml += "</w:smartTag>";
    return xml + "</w:p>";
}

std::optional<DocxDocument> openBody(const QByteArray &body, QString *error)
{
    return DocxDocument::fromPackage(packageWithBody(body), error);
}

} // namespace

TEST(HostileDocuments, NestingIsWalkedWithoutRecursionAndRefusedPastTheLimit)
{
    struct Case { const char *name; int depth; bool opens; };
    const Case cases[] = {
        {"well inside the limit", limits::MaxXmlDepth - 10, true},
        {"just past the limit", limits::MaxXmlDepth + 1, false},
        {"two hundred thousand levels (once a stack overflow)", 200000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        auto document = openBody(nestedParagraph(c.depth, "前【*x*】后"), &error);
        ASSERT_EQ(document.has_value(), c.opens) << error.toStdString();
        if (!document) {
            EXPECT_TRUE(error.contains(u"嵌套"_s)) << error.toStdString();
            continue;
        }
        EXPECT_EQ(document->count(u"【*x*】"), 1);
        EXPECT_EQ(document->replaceAll(u"【*x*】", u"值"), 1);
        EXPECT_EQ(document->text(), u"前值后\r"_s);
    }
}

TEST(HostileDocuments, OversizedPartsAndTooManyTagsOrMarkersAreRefused)
{
    const QByteArray manyTags = QByteArray("<w:p/>").repeated(int(limits::MaxXmlTags) + 1);
    QByteArray bigPart(int(limits::MaxDocxPartBytes) + 1, ' ');
    const QByteArray markersAtLimit = para(QString(u"【**】"_s).repeated(int(limits::MaxTemplateMarkers)));
    const QByteArray markersPastLimit = para(QString(u"【**】"_s).repeated(int(limits::MaxTemplateMarkers) + 1));
    struct Case { const char *name; DocxPackage package; bool opens; QString messagePart; };
    DocxPackage withBigPart = packageWithBody(para(u"x"_s));
    withBigPart.parts[u"word/media/big.bin"_s] = bigPart;
    DocxPackage withManyTagsInStyles = packageWithBody(para(u"x"_s));
    withManyTagsInStyles.parts[u"word/styles.xml"_s] = "<w:styles>" + manyTags + "</w:styles>";
    const Case cases[] = {
        {"a part past the size limit", withBigPart, false, u"过大"_s},
        {"a styles part of millions of elements", withManyTagsInStyles, false, u"元素过多"_s},
        {"markers at the limit", packageWithBody(markersAtLimit), true, QString()},
        {"one marker too many", packageWithBody(markersPastLimit), false, u"替换标记"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto bytes = c.package.toBytes(&error);
        ASSERT_TRUE(bytes.has_value()) << error.toStdString();
        const auto document = DocxDocument::fromBytes(*bytes, &error);
        EXPECT_EQ(document.has_value(), c.opens) << error.toStdString();
        if (!c.opens) {
            EXPECT_TRUE(error.contains(c.messagePart)) << error.toStdString();
        }
    }
}

// Unknown tokens stay, known ones are filled, whatever surrounds them: the one-pass fill gives
// what one replacement per key gives.
TEST(HostileDocuments, OnePassFillMatchesReplacementKeyByKey)
{
    const QHash<QString, QString> values{
        {u"【*a*】"_s, u"甲"_s}, {u"【*1-b*】"_s, u"乙\r丙"_s},
    };
    const QString manyUnknown = QString(u"【**】"_s).repeated(20000);
    const QString texts[] = {
        u"【*a*】【*1-b*】【*a*】"_s,
        u"【*【*a*】*】"_s,
        u"【*x【*1-b*】尾"_s,
        u"【*】【*a*】*】"_s,
        manyUnknown + u"【*a*】"_s + manyUnknown + u"【*1-b*】"_s,
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        DocxDocument onePass = documentWithBody(para(text));
        DocxDocument keyByKey = documentWithBody(para(text));
        const int replaced = onePass.replaceMarkers(values);
        int expected = 0;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            expected += keyByKey.replaceAll(it.key(), it.value());
        EXPECT_EQ(replaced, expected);
        EXPECT_EQ(onePass.text(), keyByKey.text());
    }
}

// Characters XML 1.0 does not allow, in a zone name and in the template itself, never reach
// the saved document: a strict reader (python-docx on lxml) opens it and sees the rest.
TEST(HostileDocuments, CharactersXmlForbidsAreDroppedFromNamesAndTemplates)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    ProjectModel project = reportProject(2);
    const QString dirty = u"分区\x01" u"A\x0B" u"B\x1F" u"C"_s + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xD800) + u"D"_s;
    project.zones.record(1).name = dirty;
    const QString tables = dir.filePath(u"tables.docx"_s);
    ASSERT_TRUE(writeTablesReport(project, tables, nullptr).ok());
    const QJsonObject dump = readBack(tables);
    EXPECT_TRUE(paragraphs(dump).contains(u"**************** 分区ABCD *****************"_s))
        << str(paragraphs(dump));

    // A template whose text holds character references to forbidden characters.
    DocxDocument document = documentWithBody("<w:p><w:r><w:t>模&#1;版&#xB;【*1-分区名称*】&#xFFFF;</w:t></w:r></w:p>");
    ASSERT_EQ(fillMarkers(document, project, nullptr).status, FillStatus::Completed);
    const QJsonObject book = saveAndRead(document, dir, u"book.docx"_s);
    EXPECT_EQ(paragraphs(book).value(0), u"模版分区ABCD"_s);
}

// A repeat block is written once for the site and once per zone: a small template and a large
// project can multiply into more than any template may hold (once a 57 KB template and 300
// zones ran out of memory). The block is refused before it is copied, the document unchanged.
TEST(HostileDocuments, RepeatBlockThatWouldGrowPastTheLimitIsRefused)
{
    // Each filler paragraph is four nodes (paragraph, run, text element, its text).
    const auto blockOf = [](int paragraphs) {
        QByteArray body = para(u"【*分区重复--开始*】"_s);
        for (int i = 0; i < paragraphs; ++i)
            body += para(u"◆【*1-分区名称*】"_s);
        return body + para(u"【*分区重复--结束*】"_s);
    };
    ProjectModel project = reportProject(19);
    const int zones = int(project.zones.zoneCount());
    const int perCopyLimit = int(limits::MaxXmlTags / (zones + 1));   // with the site's copy
    struct Case { const char *name; int paragraphs; bool expands; };
    const Case cases[] = {
        {"well under the limit", perCopyLimit / 40, true},
        {"just over the limit", perCopyLimit / 4 + 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocxDocument document = documentWithBody(blockOf(c.paragraphs));
        const FillOutcome outcome = fillMarkers(document, project, nullptr);
        if (c.expands) {
            ASSERT_EQ(outcome.status, FillStatus::Completed) << outcome.error.toStdString();
            EXPECT_EQ(document.count(u"◆"), c.paragraphs * (zones + 1));
        } else {
            ASSERT_EQ(outcome.status, FillStatus::Failed);
            EXPECT_TRUE(outcome.error.contains(u"分区重复"_s)) << outcome.error.toStdString();
            EXPECT_TRUE(outcome.error.contains(u"%1个汇水分区"_s.arg(zones))) << outcome.error.toStdString();
            EXPECT_EQ(document.count(u"◆"), c.paragraphs);
        }
    }
}

// Text from the project is a value, never a marker: a zone name holding a table marker stays
// that text in both reports instead of turning into a table (once a way to multiply a report).
TEST(HostileDocuments, MarkersInProjectTextsStayText)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QTemporaryDir dir;
    const QString plainPath = dir.filePath(u"plain.docx"_s);
    ProjectModel plain = reportProject(2);
    ASSERT_TRUE(writeTablesReport(plain, plainPath, nullptr).ok());

    ProjectModel hostile = reportProject(2);
    const QString zoneName = u"【*0-计算结果表*】"_s;
    const QString lidName = u"【*1-LID设施控制规模计算表*】"_s;
    hostile.zones.record(1).name = zoneName;
    hostile.zones.record(2).name = u"【*分区重复--开始*】【*占地面积(m2)*】"_s;
    hostile.zones.record(1).lidRows[0][LidName] = lidName;
    const QString hostilePath = dir.filePath(u"hostile.docx"_s);
    ASSERT_TRUE(writeTablesReport(hostile, hostilePath, nullptr).ok());

    const QJsonObject plainDump = readBack(plainPath);
    const QJsonObject hostileDump = readBack(hostilePath);
    EXPECT_EQ(hostileDump[u"blocks"_s].toArray().size(), plainDump[u"blocks"_s].toArray().size());
    EXPECT_TRUE(paragraphs(hostileDump).contains(u"**************** "_s + zoneName + u" *****************"_s));
    const QString all = QString::fromUtf8(QJsonDocument(hostileDump).toJson());
    EXPECT_TRUE(all.contains(lidName)) << "the facility name is in its table as typed";
    EXPECT_TRUE(all.contains(u"【*分区重复--开始*】【*占地面积(m2)*】"_s));

    // In a calculation book the name marker takes the name as it is.
    DocxDocument book = documentWithBody(para(u"名：【*2-分区名称*】；面积：【*占地面积(m2)*】"_s));
    ASSERT_EQ(fillMarkers(book, hostile, nullptr).status, FillStatus::Completed);
    EXPECT_EQ(book.text(), u"名：【*分区重复--开始*】【*占地面积(m2)*】；面积："_s
                               + resultText(hostile.zones.site(), u"占地面积(m2)"_s) + u"\r"_s);
}

namespace {

// Processes whose process group is group, from /proc (the office program and its helpers).
int processesInGroup(qint64 group)
{
    int n = 0;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // Fields after the command's closing parenthesis: state, ppid, pgrp, ...
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == group)
            ++n;
    }
    return n;
}

// Waits (without asserting on time) until the condition holds or about ten seconds passed.
bool eventually(const std::function<bool()> &condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

} // namespace

// Stopping a conversion, by the user or by the time-out, ends the office program and every
// helper it started: the whole process group is gone, not only the program first started.
TEST(HostileDocuments, StoppedOfficeConversionEndsItsWholeProcessGroup)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "reads process groups from /proc, which this system does not have";
#endif
    if (officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir(temporaryNameTemplate());
    const QString input = dir.filePath(u"input.docx"_s);
    QString error;
    ASSERT_TRUE(DocxDocument::createEmpty().save(input, &error)) << error.toStdString();

    struct Case { const char *name; bool cancel; int timeoutMs; };
    for (const Case &c : {Case{"终止", true, OfficeConversion::DefaultTimeoutMs}, Case{"time-out", false, 300}}) {
        SCOPED_TRACE(c.name);
        OfficeConversion conversion;
        ASSERT_TRUE(conversion.start(input, u"pdf"_s, dir.path(), &error, c.timeoutMs)) << error.toStdString();
        const qint64 group = conversion.processId();
        ASSERT_GT(group, 0);
        if (c.cancel) {
            // Once the wrapper has started its office process, stop.
            eventually([&] { return processesInGroup(group) >= 2; });
            conversion.cancel();
        }
        QString output;
        EXPECT_FALSE(conversion.waitForFinished(&output, &error));
        EXPECT_TRUE(output.isEmpty());
        EXPECT_EQ(error.isEmpty(), c.cancel) << error.toStdString();
        EXPECT_TRUE(eventually([&] { return processesInGroup(group) == 0; }))
            << processesInGroup(group) << " processes of the conversion still run";
    }
}
