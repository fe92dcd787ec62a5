/*
 * Builds in memory the text lines of a project file: one run of file-wide settings, then three
 * lines for each zone, so the length grows in step with the zone count. The numbers that vary are
 * worked out from the zone and row, with nothing random.
 */
#pragma once
// The project file the opening benchmarks read: zones of six surfaces and four facilities
// each, like a large residential site, in 湖北-武汉.
#include <QString>
#include <QStringList>

#include "core/pipelist.h"
#include "data/project_file.h"

namespace drellow::bench {

inline QStringList largeProjectLines(int zones)
{
    using namespace Qt::StringLiterals;
    QStringList lines = {u"SIGN="_s + projectSignature(), u"DATA_VERSION=1.00"_s, u"省=湖北"_s, u"市=武汉"_s,
                         u"径流系数配置文件=默认"_s, u"安全系数=100"_s, u"年径流总量控制率=85%"_s,
                         u"汇水分区个数="_s + QString::number(zones)};
    const QStringList kinds = {u"硬屋面"_s, u"绿色屋顶"_s, u"混凝土或沥青路面及广场"_s, u"透水铺装"_s,
                               u"绿地"_s, u"下沉式绿地"_s};
    const QStringList phi = {u"0.9"_s, u"0.4"_s, u"0.9"_s, u"0.3"_s, u"0.15"_s, u"0.15"_s};
    for (int z = 1; z <= zones; ++z) {
        QStringList runoff;
        // The fourth field of the third kind (k = 2) in zone 2 is 500 + 74 + 22 = 596.
        for (qsizetype k = 0; k < kinds.size(); ++k)
            runoff.append(joinLoose({kinds[k], phi[k], phi[k], QString::number(500 + 37 * z + 11 * k), QString()}));
        QStringList lid;
        for (const QString &name : {u"下沉式绿地"_s, u"透水铺装"_s, u"绿色屋顶"_s, u"雨水罐"_s})
            lid.append(joinLoose({name, QString::number(300 + z), QString::number(100 + z), u"0.2"_s, u"100"_s,
                                  u"60"_s, u"100"_s, u"0"_s, QString()}));
        // One arg call fills both %1 in the name line. The joined rows are added after arg, so
        // they are not searched for place markers.
        lines << u"%1-分区名称=第%1分区 (北)"_s.arg(z) << u"%1-径流系数="_s.arg(z) + joinLoose(runoff)
              << u"%1-LID设施="_s.arg(z) + joinLoose(lid);
    }
    return lines;
}

} // namespace drellow::bench
