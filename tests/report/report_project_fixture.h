#pragma once
// Calculated projects for the marker and report-command tests: a few zones with surfaces and
// facilities, run through the real calculation.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "runoff_catalog.h"
#include "core/calculation.h"
#include "core/pipelist.h"
#include "core/project.h"
#include "../core/model_test_lines.h"
#include "report/report_commands.h"

namespace drellow::reporttest {

using testing::resultText;

using namespace Qt::StringLiterals;

inline ProjectModel reportProject(int zoneCount)
{
    ProjectModel p;
    p.runoffCatalog = drellow::testing::testRunoffCatalog();
    p.controlRateTable = {u"75=19.9"_s, u"80=25.2"_s, u"85=33.5"_s, u"90=45.0"_s};
    p.targetRateText = u"80%"_s;
    p.targetRainText = u"25.2"_s;
    p.province = u"湖南"_s;
    p.city = u"长沙"_s;
    for (int k = 1; k <= zoneCount; ++k) {
        ZoneRecord &z = p.zones.record(p.zones.addZone());
        // A depth of its own for each zone, within the 1,000 m a depth may have.
        const QString scale = QString::number((k - 1) % 1000 + 1);
        z.runoffRows = {
            QStringList{u"屋面"_s, u"0.9"_s, u"0.85"_s, QString::number(500 + 10 * k), QString()},
            QStringList{u"绿地"_s, u"0.15"_s, u"0.15"_s, QString::number(300 + k), QString()},
            QStringList{u"透水铺装"_s, u"0.3"_s, u"0.3"_s, u"120"_s, QString()},
            QStringList{u"硬化路面"_s, u"0.8"_s, u"0.75"_s, u"0"_s, QString()},
        };
        z.lidRows = {
            QStringList{u"下沉式绿地"_s, u"400"_s, QString::number(40 + k), u"0.2"_s, u"100"_s, u"60"_s, u"100"_s, u"0"_s, QString()},
            QStringList{u"蓄水池"_s, u"300"_s, u"10"_s, scale, u"100"_s, u"80"_s, u"90"_s, u"0"_s, QString()},
        };
    }
    const RunOutcome outcome = runCalculation(p);
    EXPECT_FALSE(outcome.stopped.has_value());
    return p;
}

// Built-in book 1, 2 or 3 written for project into out (its template copy removed after).
inline ReportOutcome writeBuiltinBook(int book, ProjectModel &project, const QString &out,
                                      ReportProgress *progress = nullptr,
                                      ContentsPages pages = ContentsPages::FromLayout)
{
    QString error;
    const auto path = extractBuiltinTemplate(book, &error);
    if (!path) {
        ReportOutcome failed;
        failed.error = error;
        return failed;
    }
    ReportOutcome outcome = writeCalcBook(project, *path, out, progress, QString(), pages);
    QFile::remove(*path);
    return outcome;
}

} // namespace drellow::reporttest
