#pragma once
// The six attributes of a runoff configuration: each is a key of the configuration file whose
// value lists the surface kinds that count towards that area in the indicators.
#include <QStringList>

namespace drellow {

// In the order a configuration file lists them (and RunoffAttribute counts them).
enum RunoffAttribute {
    SunkenGreenAttribute = 0,   // 广义下沉式绿地
    GreenAttribute,             // 绿地
    PermeablePavingAttribute,   // 透水铺装
    HardGroundAttribute,        // 硬化地面
    GreenRoofAttribute,         // 绿色屋顶
    BuildingRoofAttribute,      // 建筑屋顶
};
inline constexpr int RunoffAttributeCount = 6;

const QStringList &runoffAttributeKeys();

} // namespace drellow
