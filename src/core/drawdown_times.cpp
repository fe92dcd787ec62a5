/*
 * Finds the emptying time of a storage facility from its name, using a list of edited times backed
 * by defaults. The same lookup serves single facilities, fills the full table and decides which
 * table entries have to be kept when it is reduced to its edits. The remaining functions compare
 * such lists and convert them to and from text, with one upper limit on hours for both readers.
 */
#include "drawdown_times.h"

#include <algorithm>
#include <optional>
#include <QSet>

#include "core/numbers.h"
#include "core/pipelist.h"

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

const QStringList &infiltratingKinds()
{
    static const QStringList kinds{u"下沉式绿地"_s, u"生物滞留"_s, u"透水"_s, u"绿色屋顶"_s};
    return kinds;
}

} // namespace

double defaultDrawdownHours(const QString &kind)
{
    for (const QString &infiltrating : infiltratingKinds()) {
        if (kind.contains(infiltrating))
            return 24;
    }
    return 72;
}

double drawdownHours(const DrawdownTimes &edited, const QString &facilityName)
{
    // The best prefix match so far. An exact name returns at once wherever it stands in the list,
    // so the order of entries doesn't decide between the two. With 蓄水池=48 and 蓄水池A=36, "蓄水池A1"
    // takes 36.
    const DrawdownTime *best = nullptr;
    for (const DrawdownTime &time : edited) {
        if (time.kind == facilityName)
            return time.hours;
        // An empty kind is a prefix of every name and would otherwise match them all.
        if (!time.kind.isEmpty() && facilityName.startsWith(time.kind)
            && (!best || time.kind.size() > best->kind.size()))
            best = &time;
    }
    return best ? best->hours : defaultDrawdownHours(facilityName);
}

DrawdownTimes drawdownTable(const QStringList &kinds, const DrawdownTimes &edited)
{
    DrawdownTimes table;
    QSet<QString> seen;
    for (const QString &kind : kinds) {
        if (kind.isEmpty() || seen.contains(kind))
            continue;
        seen.insert(kind);
        table.append({kind, drawdownHours(edited, kind)});
    }
    return table;
}

DrawdownTimes editedDrawdowns(const DrawdownTimes &table)
{
    DrawdownTimes edited;
    for (const DrawdownTime &time : table) {
        if (time.hours != defaultDrawdownHours(time.kind))
            edited.append(time);
    }
    // A kind at its default whose name begins with an edited kind ("下沉式绿地2" under an edited
    // "下沉式绿地") would take that kind's time: it keeps its own.
    const DrawdownTimes changed = edited;
    // Lookups use the entries kept by the first pass, not those added here. With 下沉式绿地 edited to
    // 36, 下沉式绿地2 at 24 would read 36, so it is kept as well.
    for (const DrawdownTime &time : table) {
        if (time.hours == defaultDrawdownHours(time.kind) && drawdownHours(changed, time.kind) != time.hours)
            edited.append(time);
    }
    return edited;
}

bool sameDrawdowns(const DrawdownTimes &a, const DrawdownTimes &b)
{
    const auto byKind = [](const DrawdownTime &x, const DrawdownTime &y) { return x.kind < y.kind; };
    // Sorts copies, leaving the callers' lists in their own order.
    DrawdownTimes left = a, right = b;
    std::sort(left.begin(), left.end(), byKind);
    std::sort(right.begin(), right.end(), byKind);
    return left == right;
}

QString drawdownTimesText(const DrawdownTimes &times)
{
    QStringList items;
    for (const DrawdownTime &time : times)
        items.append(time.kind + u'=' + formatGeneral(time.hours));
    return joinStrict(items);
}

DrawdownTimes parseDrawdownTimes(const QString &text)
{
    DrawdownTimes times;
    for (const QString &item : splitStrict(text)) {
        // Splitting at the last sign lets a kind contain "=" itself: "a=b=24" is kind "a=b" with
        // 24 hours. Position 0 (an empty kind) and -1 (no sign) are both skipped.
        const qsizetype eq = item.lastIndexOf(u'=');
        if (eq <= 0)
            continue;
        const std::optional<double> hours = parseNumber(QStringView(item).mid(eq + 1));
        if (hours && *hours >= 0 && *hours <= kMaxDrawdownHours)
            times.append({item.left(eq), *hours});
    }
    return times;
}

std::optional<double> parseDrawdownHours(QString text)
{
    text = text.trimmed();
    double unit = 1;
    if (text.endsWith(u'h', Qt::CaseInsensitive)) {
        text.chop(1);
    } else if (text.endsWith(u'd', Qt::CaseInsensitive)) {
        text.chop(1);
        unit = 24;
    }
    const std::optional<double> value = parseNumber(text);
    // The limit applies after conversion to hours: "365d" is 8760 and passes, "366d" is 8784 and
    // is refused.
    if (!value || *value < 0 || *value * unit > kMaxDrawdownHours)
        return std::nullopt;
    return *value * unit;
}

} // namespace drellow
