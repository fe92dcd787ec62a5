#pragma once
// A small project for the calculation tests: a runoff catalog with all six categories, a
// control-rate table and helpers to build rows and read results.
#include <ostream>
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "runoff_catalog.h"
#include "core/calculation.h"
#include "core/keyfile.h"
#include "core/pipelist.h"
#include "core/project.h"
#include "model_test_lines.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace drellow::testing {

using namespace Qt::StringLiterals;

inline QStringList exampleControlRateTable()
{
    return {u"80=25.2"_s, u"85=33.5"_s, u"90=45.0"_s};
}

inline ProjectModel makeProject(int zoneCount)
{
    ProjectModel p;
    p.runoffCatalog = testRunoffCatalog();
    p.controlRateTable = exampleControlRateTable();
    p.targetRateText = u"85%"_s;
    p.targetRainText = u"33.5"_s;
    p.safeRateText = u"100"_s;
    for (int i = 0; i < zoneCount; ++i)
        p.zones.addZone();
    return p;
}

// kind, φ, ψ, area and an empty delete cell.
inline QStringList runoffRow(const QString &kind, const QString &phi, const QString &psi, const QString &area)
{
    return {kind, phi, psi, area, QString()};
}

// name, catchment, area, depth, porosity, SS, safety, storage "0" and an empty delete cell.
inline QStringList lidRow(const QString &name, const QString &catchment, const QString &area,
                          const QString &depth, const QString &porosity, const QString &ss,
                          const QString &safety)
{
    return {name, catchment, area, depth, porosity, ss, safety, u"0"_s, QString()};
}

// The same rows as text lines (see rowsOf), for tables of cases written as lines.
inline QString runoffLine(const QString &kind, const QString &phi, const QString &psi, const QString &area)
{
    return joinStrict(runoffRow(kind, phi, psi, area));
}

inline QString lidLine(const QString &name, const QString &catchment, const QString &area,
                       const QString &depth, const QString &porosity, const QString &ss,
                       const QString &safety)
{
    return joinStrict(lidRow(name, catchment, area, depth, porosity, ss, safety));
}

inline QString result(const ZoneRecord &record, const QString &name)
{
    return resultValue(record.results, name);
}

inline QStringList resultNames(const ZoneRecord &record)
{
    QStringList names;
    for (const ResultList::Entry &entry : record.results)
        names.append(resultName(entry.result));
    return names;
}

} // namespace drellow::testing
