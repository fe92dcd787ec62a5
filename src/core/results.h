#pragma once
// The results of one record (zone or site): values keyed by a name from one fixed table. The
// names are part of the program's vocabulary (reports, markers, the variable list and the
// command line show them), so they are written once, in results.cpp, and everything else
// refers to them by enum.
#include <array>
#include <optional>
#include <vector>
#include <QString>
#include <QStringView>

namespace drellow {

// In the order the calculation writes them (that order is also the order of the results list).
enum class Indicator : quint8 {
    TargetRate,            // 目标年径流总量控制率(%)
    TargetRainfall,        // 目标设计降雨量(mm)
    SunkenGreenShare,      // 下沉式绿地率(%)
    SunkenGreenArea,       // 下沉式绿地面积(m2)
    GreenArea,             // 绿地总面积(m2)
    PavingShare,           // 透水铺装率(%)
    PavingArea,            // 透水铺装面积(m2)
    HardArea,              // 硬化地面总面积(m2)
    GreenRoofShare,        // 绿色屋顶率(%)
    GreenRoofArea,         // 绿色屋顶面积(m2)
    RoofArea,              // 建筑屋顶总面积(m2)
    SiteArea,              // 占地面积(m2)
    RunoffVolume,          // 径流量(m3)
    RainfallCoefficient,   // 雨量综合径流系数φ
    FlowCoefficient,       // 流量综合径流系数ψ
    ControlVolume,         // 控制容积(m3)
    ControlVolumePerArea,  // 单位面积控制容积(m3/m2)
    StorageBeforeSafety,   // 实际控制容积没乘安全系数(m3)
    Storage,               // 实际控制容积(m3)
    SafetyFactor,          // LID设施容积安全系数(%)
    StoragePerArea,        // 实际单位面积控制容积(m3/m2)
    AchievedRainfall,      // 实际设计降雨量(mm)
    AchievedRate,          // 实际年径流总量控制率(%)
    AchievedRateProcess,   // 实际年径流总量控制率计算过程
    Shortfall,             // 达到目标还需调蓄容积(m3)
    SsRemoval,             // LID设施对SS综合去除率(%)
    PollutionRemoval,      // 年径流污染去除率(%)
    LidCatchmentTotal,     // LID汇水分区总面积(m2) (only with LID catchment area)
    StoragePerHardArea,    // 单位硬化面积调蓄容积(m3/m2)
};
inline constexpr int IndicatorCount = int(Indicator::StoragePerHardArea) + 1;

// The name of a result, as shown and written.
const QString &resultName(Indicator result);
// The result of that name (exact match), or nothing.
std::optional<Indicator> resultNamed(QStringView name);

// The results of one record in the order they were set; at most one value per result.
class ResultList {
public:
    struct Entry {
        Indicator result;
        QString value;
        bool operator==(const Entry &) const = default;
    };

    ResultList() { position_.fill(-1); }

    bool isEmpty() const { return entries_.empty(); }
    qsizetype size() const { return qsizetype(entries_.size()); }
    void clear();
    void reserve(qsizetype count) { entries_.reserve(size_t(count)); }

    bool has(Indicator result) const { return position_[index(result)] >= 0; }
    // The value as stored; an empty text when the result is absent.
    QString value(Indicator result) const;
    // Replaces the value in its place, or appends the result.
    void set(Indicator result, QString value);

    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    const Entry &at(qsizetype i) const { return entries_.at(size_t(i)); }

    bool operator==(const ResultList &other) const { return entries_ == other.entries_; }

private:
    static size_t index(Indicator result) { return size_t(result); }

    std::vector<Entry> entries_;
    std::array<qint8, IndicatorCount> position_;   // index into entries_, or -1
};

} // namespace drellow
