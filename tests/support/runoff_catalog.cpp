/*
 * Returns the catalog as lines of a name, an equals sign and the surface kinds joined by bars.
 */
#include "runoff_catalog.h"

using namespace Qt::StringLiterals;

namespace drellow::testing {

QStringList testRunoffCatalog()
{
    return {
        u"汇水面种类=绿地|下沉式绿地|透水铺装|硬化路面|屋面|绿色屋顶"_s,
        u"绿地=绿地|下沉式绿地"_s,
        u"广义下沉式绿地=下沉式绿地"_s,
        u"透水铺装=透水铺装"_s,
        u"硬化地面=硬化路面|透水铺装"_s,
        u"绿色屋顶=绿色屋顶"_s,
        u"建筑屋顶=屋面|绿色屋顶"_s,
    };
}

} // namespace drellow::testing
