/*
 * Turns the strings of the project data into numbers, full place names and proper unit signs, and
 * starts the tables that the report builders fill. placeName trims both parts and sends them
 * through two helpers that complete the province and the city before they are joined. newTable and
 * centre belong together: newTable switches off table-wide centring, so a cell is centred only
 * where it has been marked.
 */
#include "report/content_common.h"

#include <utility>
#include <QList>
#include "core/keyfile.h"
#include "core/numbers.h"
#include "report/report_content.h"

using namespace Qt::StringLiterals;

namespace drellow::content {

double toNumber(const QString &text)
{
    if (const auto value = parseNumber(text))
        return *value;
    // The exception carries the offending text, and no fallback number is ever returned.
    throw ReportConversionError(text);
}

QString storedValue(const ZoneRecord &record, Indicator result)
{
    return record.results.value(result);
}

DocTable newTable(int rows, std::initializer_list<double> widths, const QStringList &headers,
                  bool shadeHeader)
{
    DocTable table(rows, int(widths.size()));
    // Cells are centred one by one, as each table asks.
    table.centred = false;
    // DocTable counts rows and columns from 1, while headers counts from 0. The number of widths
    // sets the number of columns.
    int column = 1;
    for (double width : widths)
        table.setColumnWidth(column++, width);
    for (int c = 1; c <= headers.size(); ++c)
        table.setText(1, c, headers[c - 1]);
    if (shadeHeader)
        table.shadeRow(1);
    return table;
}

namespace {

// A province as written in full. Names already carrying their kind stay as they are.
QString provinceInFull(const QString &province)
{
    static const QList<std::pair<QString, QString>> special{
        {u"北京"_s, u"北京市"_s},           {u"天津"_s, u"天津市"_s},
        {u"上海"_s, u"上海市"_s},           {u"重庆"_s, u"重庆市"_s},
        {u"内蒙古"_s, u"内蒙古自治区"_s},   {u"广西"_s, u"广西壮族自治区"_s},
        {u"西藏"_s, u"西藏自治区"_s},       {u"宁夏"_s, u"宁夏回族自治区"_s},
        {u"新疆"_s, u"新疆维吾尔自治区"_s}, {u"香港"_s, u"香港特别行政区"_s},
        {u"澳门"_s, u"澳门特别行政区"_s},
    };
    for (const auto &[shortName, full] : special)
        if (province == shortName)
            return full;
    // Reached only by names outside the list above: 湖北省 is returned as it is, 湖北 becomes 湖北省.
    for (const char16_t *kind : {u"省", u"市", u"自治区", u"特别行政区"})
        if (province.endsWith(QStringView(kind)))
            return province;
    return province + u'省';
}

QString cityInFull(const QString &city)
{
    for (const char16_t *kind : {u"市", u"州", u"盟", u"地区", u"县", u"区"})
        if (city.endsWith(QStringView(kind)))
            return city;
    return city + u'市';
}

} // namespace

QString placeName(const QString &province, const QString &city)
{
    const QString p = province.trimmed();
    const QString c = city.trimmed();
    if (p.isEmpty() || c.isEmpty())
        return p + u'-' + c;
    // 湖北 and 武汉 give 湖北省武汉市; 北京 and 北京 both become 北京市, which is returned once.
    const QString fullProvince = provinceInFull(p);
    const QString fullCity = cityInFull(c);
    // A municipality's "city" is the municipality itself.
    if (fullProvince == fullCity || fullProvince.startsWith(c))
        return fullProvince;
    return fullProvince + fullCity;
}

QString withUnitSigns(QString name)
{
    return name.replace(u"m3/m2"_s, u"m³/m²"_s).replace(u"(m2)"_s, u"(m²)"_s).replace(u"(m3)"_s, u"(m³)"_s);
}

void centre(DocTable &table, int row, int column, int how)
{
    DocTable::Cell &cell = table.cell(row, column);
    // The flags are tested as bits, so Both sets the two. A bit that is not given leaves its
    // setting alone, so repeated calls add up.
    if (how & Across)
        cell.centredAcross = true;
    if (how & UpDown)
        cell.centredUpDown = true;
}

} // namespace drellow::content
