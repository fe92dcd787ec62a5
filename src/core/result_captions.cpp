#include "core/result_captions.h"

using namespace Qt::StringLiterals;

namespace drellow {

QString resultGridNameHeader() { return u"指标"_s; }
QString resultGridValueHeader() { return u"值"_s; }

const QStringList &resultGridCaptions()
{
    static const QStringList captions = {
        u"目标年径流总量控制率(%)"_s,
        u"目标设计降雨量(mm)"_s,
        u"下沉式绿地率(%)"_s,
        u"透水铺装率(%)"_s,
        u"绿色屋顶率(%)"_s,
        u"占地面积(m2)"_s,
        u"雨量综合径流系数φ"_s,
        u"流量综合径流系数ψ"_s,
        u"控制容积(m3)"_s,
        u"单位面积控制容积(m3/m2)"_s,
        u"实际控制容积(m3)"_s,
        u"实际单位面积控制容积(m3/m2)"_s,
        u"实际设计降雨量(mm)"_s,
        u"实际年径流总量控制率(%)"_s,
        u"达到目标还需调蓄容积(m3)"_s,
        u"LID设施对SS综合去除率(%)"_s,
        u"年径流污染去除率(%)"_s,
        u"单位硬化面积调蓄容积(m3/m2)"_s,
    };
    return captions;
}

} // namespace drellow
