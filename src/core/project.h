#pragma once
// Everything the calculation reads: zones, target, safety factor and the active runoff catalog.
#include <QString>
#include <QStringList>
#include "core/drawdown_times.h"
#include "core/zone_records.h"

namespace drellow {

struct ProjectModel {
    ZoneList zones;

    // The selected city's control-rate table: "rate=rain" pairs in table order (rate without '%').
    QStringList controlRateTable;
    // Where that table's figures come from (the database's source text), for the documents.
    QString controlRateSource;
    // The selected column of the control-rate grid: row 0 (rate with '%', as shown) and row 1 (mm).
    QString targetRateText;
    QString targetRainText;

    // The text of the safety-factor field (percent).
    QString safeRateText = QStringLiteral("100");

    // Lines of the active runoff-coefficient configuration (key file).
    QStringList runoffCatalog;
    // Lines of the LID facility catalog, as read.
    QStringList lidCatalog;

    QString province;
    QString city;
    QString runoffConfigName;   // the selected runoff configuration ("默认" etc.)

    // The facility kinds whose drawdown time the designer changed (the continuous check).
    DrawdownTimes drawdownTimes;
    // Whether the tables report carries the section "连续降雨校核".
    bool continuousCheckInTables = false;
    // The project's name as the user gave it (the project file's "工程名称"), and the base name
    // of the file it was last opened from or saved to. Books name the project by the first
    // that is not empty (displayName()).
    QString projectName;
    QString fileBaseName;
    QString displayName() const { return projectName.trimmed().isEmpty() ? fileBaseName : projectName.trimmed(); }

    // Set by every calculation run; cleared by project initialisation and by saving.
    bool modified = false;
};

} // namespace drellow
