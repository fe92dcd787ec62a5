/*
 * Supplies the configuration file's attribute keys, placed so that a RunoffAttribute value indexes
 * its own key.
 */
#include "core/runoff_attributes.h"

using namespace Qt::StringLiterals;

namespace drellow {

const QStringList &runoffAttributeKeys()
{
    static const QStringList keys = {
        u"广义下沉式绿地"_s, u"绿地"_s, u"透水铺装"_s, u"硬化地面"_s, u"绿色屋顶"_s, u"建筑屋顶"_s,
    };
    return keys;
}

} // namespace drellow
