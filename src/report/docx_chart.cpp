/*
 * Puts a line chart into a Word document as native DrawingML: the values become a chart part of
 * XML, and a run with an inline drawing points at it. replaceMarkerWithChart drives the work: it
 * swaps the marker for a plain token, finds the text nodes holding that token, has addChartPart
 * store the XML, and splits the run around the drawing. The relationship id links the two halves.
 * addChartPart returns it and inlineDrawing writes it as r:id, so the part must be registered
 * before the drawing is built.
 */
#include "docx_chart.h"

#include <cstring>
#include <sstream>
#include <vector>
#include <pugixml.hpp>

#include "core/numbers.h"
#include "report/docx_document.h"
#include "report/docx_package.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

constexpr char ChartNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr char ChartContentType[] = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
constexpr char ChartRelationship[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";

// HTML escaping serves for XML too, as the entities Qt writes are predefined there. Without it an
// ampersand in a title or series name would make the chart part malformed.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString title(const QString &text)
{
    return u"<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>%1</a:t></a:r></a:p></c:rich></c:tx>"
           "<c:overlay val=\"0\"/></c:title>"_s.arg(escaped(text));
}

// The numbers go in as literals, so the chart needs no embedded workbook. ptCount must agree with
// the points, whose idx starts at 0: two values give a count of 2 with idx 0 and 1, an empty list
// a count of 0 and no points.
QString values(const QList<double> &list)
{
    QString text = u"<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"%1\"/>"_s.arg(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        text += u"<c:pt idx=\"%1\"><c:v>%2</c:v></c:pt>"_s.arg(i).arg(formatGeneral(list[i]));
    return text + u"</c:numLit>"_s;
}

QString series(int index, const QString &name, const QList<double> &x, const QList<double> &y, const QString &look)
{
    // The first arg fills both uses of %1, idx and order. The four strings go in with one call, so
    // a percent sign and digit inside a name is not taken for a later placeholder.
    return u"<c:ser><c:idx val=\"%1\"/><c:order val=\"%1\"/><c:tx><c:v>%2</c:v></c:tx>%3<c:xVal>%4</c:xVal>"
           "<c:yVal>%5</c:yVal><c:smooth val=\"0\"/></c:ser>"_s
        .arg(index).arg(escaped(name), look, values(x), values(y));
}

// id and cross must mirror each other in the two axes of a plot: each names the other as the axis
// it crosses.
QString axis(int id, int cross, const char16_t *position, double min, double max, const QString &name, bool grid)
{
    // Crossing at "min" keeps the axis at the plot's edge even when the other axis starts below
    // zero. The schema wants max before min.
    return u"<c:valAx><c:axId val=\"%1\"/><c:scaling><c:orientation val=\"minMax\"/><c:max val=\"%2\"/>"
           "<c:min val=\"%3\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"%4\"/>%5%6"
           "<c:numFmt formatCode=\"General\" sourceLinked=\"0\"/><c:tickLblPos val=\"nextTo\"/>"
           "<c:crossAx val=\"%7\"/><c:crosses val=\"min\"/><c:crossBetween val=\"midCat\"/></c:valAx>"_s
        .arg(id).arg(formatGeneral(max), formatGeneral(min), QString::fromUtf16(position),
             grid ? u"<c:majorGridlines/>"_s : QString(), title(name)).arg(cross);
}

QByteArray chartPart(const DocxLineChart &chart)
{
    QString plot = series(0, chart.seriesName, chart.x, chart.y,
                          u"<c:spPr><a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"1F4E9A\"/></a:solidFill></a:ln></c:spPr>"
                          "<c:marker><c:symbol val=\"square\"/><c:size val=\"4\"/></c:marker>"_s);
    // With three x values and a reference of 60 the second series is 60, 60, 60.
    if (chart.reference)
        // A point at every x: readers that share the first series' x values draw it flat too.
        plot += series(1, chart.referenceName, chart.x, QList<double>(chart.x.size(), *chart.reference),
                       u"<c:spPr><a:ln w=\"15875\"><a:solidFill><a:srgbClr val=\"DC0000\"/></a:solidFill>"
                       "<a:prstDash val=\"dash\"/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>"_s);
    // The axId values 1 and 2 in the scatterChart element must match the ids given to the two axis
    // calls, or the series have no axes to be drawn on.
    const QString xml =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<c:chartSpace xmlns:c=\"%1\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<c:roundedCorners val=\"0\"/><c:chart><c:autoTitleDeleted val=\"1\"/><c:plotArea><c:layout/>"
        "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>%2"
        "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>%3%4</c:plotArea>"
        "<c:legend><c:legendPos val=\"b\"/><c:overlay val=\"0\"/></c:legend><c:plotVisOnly val=\"1\"/>"
        "</c:chart></c:chartSpace>"_s
            .arg(QString::fromLatin1(ChartNamespace), plot,
                 axis(1, 2, u"b", chart.xMin, chart.xMax, chart.xTitle, false),
                 axis(2, 1, u"l", chart.yMin, chart.yMax, chart.yTitle, true));
    return xml.toUtf8();
}

// The inline drawing that shows chart part relationship id.
QByteArray inlineDrawing(const QString &relationship, int id)
{
    // The extent is in EMU, 360000 to the centimetre: 5400000 is 15 cm and 2700000 is 7.5 cm. The
    // w prefix stays undeclared because pugixml does not resolve namespaces and the run lands in a
    // body that already uses it.
    return u"<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"5400000\" cy=\"2700000\"/>"
           "<wp:docPr id=\"%1\" name=\"Chart %1\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:graphicData uri=\"%2\"><c:chart xmlns:c=\"%2\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"%3\"/>"
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"_s
        .arg(id).arg(QString::fromLatin1(ChartNamespace), relationship)
        .toUtf8();
}

void setPreservedText(pugi::xml_node t, const QString &text)
{
    t.text().set(text.toUtf8().constData());
    // Without this attribute Word may drop blanks at the ends of the text, and cutting a sentence
    // in two often leaves one there.
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space").set_value("preserve");
}

// parse_declaration keeps the XML declaration as a node, so saving writes it back.
bool load(pugi::xml_document &doc, const QByteArray &bytes)
{
    return bool(doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration));
}

QByteArray saved(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

// The relationships part of the main text, its folder's "_rels/<name>.rels".
QString relationshipsPart(const QString &mainPart)
{
    // "word/document.xml" gives "word/_rels/document.xml.rels". With no slash the index is -1, the
    // folder is empty and the result starts at "_rels/".
    const qsizetype slash = mainPart.lastIndexOf(u'/');
    return mainPart.left(slash + 1) + u"_rels/"_s + mainPart.mid(slash + 1) + u".rels"_s;
}

// Adds the chart part, its relationship and content type; the relationship id, or empty.
QString addChartPart(DocxPackage &package, const QString &mainPart, const QByteArray &part)
{
    // The first free number names both the part and its relationship. The part is stored at the
    // end, so the next call finds it and moves on.
    int number = 1;
    while (package.has(u"word/charts/drellow-chart%1.xml"_s.arg(number)))
        ++number;
    const QString name = u"word/charts/drellow-chart%1.xml"_s.arg(number);
    const QString id = u"rIdDrellowChart%1"_s.arg(number);

    pugi::xml_document types;
    // Content types that cannot be parsed end the work before the chart is stored; the caller then
    // skips this place.
    if (!load(types, package.parts[u"[Content_Types].xml"_s]))
        return QString();
    pugi::xml_node override_ = types.document_element().append_child("Override");
    // Part names in the content types are absolute, hence the leading slash.
    override_.append_attribute("PartName").set_value(('/' + name.toStdString()).c_str());
    override_.append_attribute("ContentType").set_value(ChartContentType);

    const QString relsName = relationshipsPart(mainPart);
    pugi::xml_document rels;
    // A missing or unreadable relationships part is started afresh; the reset clears whatever a
    // failed parse left, so the new root is the document element.
    if (!package.has(relsName) || !load(rels, package.parts[relsName])) {
        rels.reset();
        pugi::xml_node root = rels.append_child("Relationships");
        root.append_attribute("xmlns").set_value("http://schemas.openxmlformats.org/package/2006/relationships");
    }
    // For "word/document.xml" the first five characters go, leaving "charts/drellow-chart1.xml".
    const QString target = name.mid(mainPart.lastIndexOf(u'/') + 1);   // relative to the main part's folder
    pugi::xml_node rel = rels.document_element().append_child("Relationship");
    rel.append_attribute("Id").set_value(id.toStdString().c_str());
    rel.append_attribute("Type").set_value(ChartRelationship);
    rel.append_attribute("Target").set_value(target.toStdString().c_str());

    package.parts[u"[Content_Types].xml"_s] = saved(types);
    package.parts[relsName] = saved(rels);
    package.parts[name] = part;
    return id;
}

} // namespace

int replaceMarkerWithChart(DocxDocument &document, QStringView marker, const DocxLineChart &chart)
{
    // The marker may run across runs: replaceAll joins it into one text, a token found below.
    static const QString token = u"DRELLOW-CHART-PLACE"_s;
    if (document.replaceAll(marker, token) == 0)
        return 0;
    const QString mainPart = document.mainPartPath();
    int replaced = 0;
    // editXml invalidates the paragraph index afterwards, so these direct changes need no refresh.
    // Written tables can stay packed: their cells hold no "【", and for a marker without it
    // replaceAll has already unpacked them.
    document.editXml([&](pugi::xml_node body, DocxPackage &package) {
        const QByteArray needle = token.toUtf8();
        // Collected before any change, since the loop below adds runs to the same tree.
        std::vector<pugi::xml_node> texts;
        for (const pugi::xpath_node &found : body.select_nodes(".//w:t")) {
            if (std::strstr(found.node().child_value(), needle.constData()))
                texts.push_back(found.node());
        }
        for (pugi::xml_node t : texts) {
            const QString id = addChartPart(package, mainPart, chartPart(chart));
            if (id.isEmpty())
                continue;
            // A copy of the whole text is kept because cutting t below overwrites it while the
            // second half is still needed.
            const QString text = QString::fromUtf8(t.child_value());
            const qsizetype at = text.indexOf(token);
            pugi::xml_node run = t.parent();
            // The run keeps the text before the token; the drawing and a copy with the rest follow.
            pugi::xml_node after = run.parent().insert_copy_after(run, run);
            setPreservedText(t, text.left(at));
            setPreservedText(after.find_child([](pugi::xml_node n) { return std::strcmp(n.name(), "w:t") == 0; }),
                             text.mid(at + token.size()));
            pugi::xml_document drawing;
            // Counting up from 90000 gives the drawings of one call different ids: 90000, then
            // 90001.
            const QByteArray xml = inlineDrawing(id, 90000 + replaced);
            // The drawing goes directly after run and so ahead of the copy already there: "See ",
            // chart, " below". It is copied in because pugixml cannot move nodes between
            // documents.
            if (drawing.load_buffer(xml.constData(), size_t(xml.size())))
                run.parent().insert_copy_after(drawing.document_element(), run);
            ++replaced;
        }
    }, DocxDocument::WrittenTables::LeftAsWritten);
    return replaced;
}

} // namespace drellow
