#pragma once
// Pieces of the calculation shared between its source files; not for use outside src/core.
#include <array>
#include <vector>
#include <QHash>
#include <QString>
#include <QStringList>
#include "core/project.h"

namespace drellow::detail {

// The six land-cover categories of the runoff catalog, in the order their areas are summed.
inline constexpr int CategoryCount = 6;
enum Category { Green = 0, SunkenGreen, PermeablePaving, HardGround, GreenRoof, BuildingRoof };

// What CalcZone reads from the project, prepared once per run instead of once per record.
struct IndicatorInputs {
    QString targetRateText;
    QString targetRainText;
    double H = 0;                 // target design rainfall, mm
    bool rainIsNumber = false;
    double k = 1;                 // safety fraction
    // How often each kind name is listed under each category key (a kind listed twice counts twice).
    QHash<QString, std::array<int, CategoryCount>> kindCounts;
    const QStringList *controlRateTable = nullptr;
};

IndicatorInputs indicatorInputs(const ProjectModel &project);

// CalcZone over prepared inputs; returns P.
double calcZone(TCalcData &record, const IndicatorInputs &inputs);

// Entries 26 to 28 of a record from its split LID rows and its control rate P (percent).
void appendPollutionEntries(QStringList &result, const std::vector<QStringList> &lidRows, double P);

// The cell, or an empty text when the row is shorter.
inline QString cellAt(const QStringList &cells, qsizetype i)
{
    return i < cells.size() ? cells[i] : QString();
}

inline void appendEntry(QStringList &result, const QString &name, const QString &value)
{
    result.append(name + u'=' + value);
}

} // namespace drellow::detail
