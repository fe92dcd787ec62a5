#pragma once
// How long each kind of LID facility takes to empty once full (hours): the continuous check
// lets a facility's storage recover at a constant rate of its volume ÷ this time.
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

namespace drellow {

struct DrawdownTime {
    QString kind;        // a facility kind (an LID catalog name, or a row's name)
    double hours = 24;   // 0: empties at once
    bool operator==(const DrawdownTime &) const = default;
};
using DrawdownTimes = QList<DrawdownTime>;

// The time a designer would expect: 24 h for 下沉式绿地, 生物滞留设施, 透水铺装 and 绿色屋顶
// (a name holding 下沉式绿地, 生物滞留, 透水 or 绿色屋顶: "简易型生物滞留设施", "透水砖铺装",
// "下沉式绿地2"), 72 h for 蓄水池, 雨水罐 and every other storage.
double defaultDrawdownHours(const QString &kind);

// The time of a facility row's name: the edited kind of that name, else the longest edited kind
// the name begins with, else the default for the name.
double drawdownHours(const DrawdownTimes &edited, const QString &facilityName);

// Every kind in kinds (in order, each once) with its time as edited or by default.
DrawdownTimes drawdownTable(const QStringList &kinds, const DrawdownTimes &edited);
// What a project keeps of a table: the entries that differ from their default, and those at
// their default that would otherwise take an edited kind's time by their name's beginning; so
// drawdownHours of the result gives every entry its time in the table.
DrawdownTimes editedDrawdowns(const DrawdownTimes &table);
// The same times, whatever their order.
bool sameDrawdowns(const DrawdownTimes &a, const DrawdownTimes &b);

// "下沉式绿地=24|蓄水池=48": the project file's text, and back. Reading skips items that are
// not kind=hours with a non-negative number of hours (at most kMaxDrawdownHours).
QString drawdownTimesText(const DrawdownTimes &times);
DrawdownTimes parseDrawdownTimes(const QString &text);

// A time as given on the command line or typed in the table: "24", "24h", "2d" (days), "0".
// Nothing for anything else, or a time above kMaxDrawdownHours.
std::optional<double> parseDrawdownHours(QString text);
inline constexpr double kMaxDrawdownHours = 24.0 * 365;

} // namespace drellow
