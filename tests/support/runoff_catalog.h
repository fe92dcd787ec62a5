#pragma once
// The runoff catalog the calculation, report and benchmark fixtures share.
#include <QStringList>

namespace drellow::testing {

// Six kinds in all six categories: 下沉式绿地 counts as green space, 透水铺装 as hard ground and
// 绿色屋顶 as building roof, as the default configuration has them.
QStringList testRunoffCatalog();

} // namespace drellow::testing
