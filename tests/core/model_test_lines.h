#pragma once
// Results and rows written as lines in tests: short to read. Indicator lines are "name=value" with
// the names checked against the program's table (an unknown name fails the test instead of
// being dropped); rows are cells joined by '|' (quoted where a cell holds '|' or '"').
#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include "core/pipelist.h"
#include "core/results.h"
#include "core/zone_records.h"

namespace drellow::testing {

inline ResultList resultsOf(const QStringList &lines)
{
    ResultList results;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        const std::optional<Indicator> result = resultNamed(QStringView(line).left(eq));
        EXPECT_TRUE(result.has_value()) << "unknown result name in " << line.toStdString();
        if (result)
            results.set(*result, line.mid(eq + 1));
    }
    return results;
}

inline QStringList linesOf(const ResultList &results)
{
    QStringList lines;
    for (const ResultList::Entry &entry : results)
        lines.append(resultName(entry.result) + u'=' + entry.value);
    return lines;
}

// The value of the result of that name; empty when absent.
inline QString resultValue(const ResultList &results, QStringView name)
{
    const std::optional<Indicator> result = resultNamed(name);
    EXPECT_TRUE(result.has_value()) << "unknown result name " << name.toString().toStdString();
    return result ? results.value(*result) : QString();
}

inline bool hasResult(const ResultList &results, QStringView name)
{
    const std::optional<Indicator> result = resultNamed(name);
    EXPECT_TRUE(result.has_value()) << "unknown result name " << name.toString().toStdString();
    return result && results.has(*result);
}

inline QList<QStringList> rowsOf(const QStringList &texts)
{
    QList<QStringList> rows;
    for (const QString &text : texts)
        rows.append(splitStrict(text));
    return rows;
}

// resultText by name.
inline QString resultText(const ZoneRecord &record, QStringView name)
{
    const std::optional<Indicator> result = resultNamed(name);
    EXPECT_TRUE(result.has_value()) << "unknown result name " << name.toString().toStdString();
    return result ? drellow::resultText(record, *result) : QString();
}

} // namespace drellow::testing
