/*
 * Maps each indicator to its display name and back, and stores one record's values in the order
 * they were first set. The enum's numeric value indexes both the name table and position_, and
 * position_ in turn gives the slot in entries_.
 */
#include "core/results.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

const std::array<QString, IndicatorCount> &names()
{
    // The names must follow the order of Indicator exactly, since they are looked up by enum
    // value. A surplus name does not compile, but a missing one only leaves an empty string at the
    // end.
    static const std::array<QString, IndicatorCount> table{
        u"目标年径流总量控制率(%)"_s,
        u"目标设计降雨量(mm)"_s,
        u"下沉式绿地率(%)"_s,
        u"下沉式绿地面积(m2)"_s,
        u"绿地总面积(m2)"_s,
        u"透水铺装率(%)"_s,
        u"透水铺装面积(m2)"_s,
        u"硬化地面总面积(m2)"_s,
        u"绿色屋顶率(%)"_s,
        u"绿色屋顶面积(m2)"_s,
        u"建筑屋顶总面积(m2)"_s,
        u"占地面积(m2)"_s,
        u"径流量(m3)"_s,
        u"雨量综合径流系数φ"_s,
        u"流量综合径流系数ψ"_s,
        u"控制容积(m3)"_s,
        u"单位面积控制容积(m3/m2)"_s,
        u"实际控制容积没乘安全系数(m3)"_s,
        u"实际控制容积(m3)"_s,
        u"LID设施容积安全系数(%)"_s,
        u"实际单位面积控制容积(m3/m2)"_s,
        u"实际设计降雨量(mm)"_s,
        u"实际年径流总量控制率(%)"_s,
        u"实际年径流总量控制率计算过程"_s,
        u"达到目标还需调蓄容积(m3)"_s,
        u"LID设施对SS综合去除率(%)"_s,
        u"年径流污染去除率(%)"_s,
        u"LID汇水分区总面积(m2)"_s,
        u"单位硬化面积调蓄容积(m3/m2)"_s,
    };
    return table;
}

} // namespace

const QString &resultName(Indicator result)
{
    return names()[size_t(result)];
}

std::optional<Indicator> resultNamed(QStringView name)
{
    static const QHash<QString, Indicator> byName = [] {
        QHash<QString, Indicator> map;
        for (int i = 0; i < IndicatorCount; ++i)
            map.insert(names()[size_t(i)], Indicator(i));
        return map;
    }();
    const auto found = byName.constFind(name.toString());
    if (found == byName.cend())
        return std::nullopt;
    return *found;
}

void ResultList::clear()
{
    entries_.clear();
    position_.fill(-1);
}

QString ResultList::value(Indicator result) const
{
    const qint8 at = position_[index(result)];
    return at >= 0 ? entries_[size_t(at)].value : QString();
}

void ResultList::set(Indicator result, QString value)
{
    // A reference, so the assignment below updates position_ itself. The size is taken before
    // push_back and is therefore the new entry's slot, 0 for the first; with 29 indicators it fits
    // a qint8.
    qint8 &at = position_[index(result)];
    if (at >= 0) {
        entries_[size_t(at)].value = std::move(value);
        return;
    }
    at = qint8(entries_.size());
    entries_.push_back({result, std::move(value)});
}

} // namespace drellow
