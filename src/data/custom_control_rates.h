#pragma once
// The user's own control-rate tables: "自定义年径流总量控制率.txt" beside the program, one line
// per region: province|city|rate=rain|... (fields with "|" or '"' quoted).
#include <QList>
#include <QString>
#include <QStringList>
#include "core/result.h"
#include "core/textfile.h"

namespace drellow {

class RainfallDatabase;

QString customControlRateFileName();                            // "自定义年径流总量控制率.txt"
// The file that is read: the user's copy for an installed program (programFilePath), saves go
// to the writable folder.
QString customControlRateFilePath(const QString &programFolder);

// One column of the custom editor's grid.
struct RatePair {
    QString rate;       // percent, without "%"
    QString rainfall;   // mm
    bool operator==(const RatePair &) const = default;
};

// The sort of the editor: trims both cells, drops pairs with a blank cell, removes one trailing
// "%" from each cell, orders by the integer value of the rate (not an integer: 0). Pairs with
// equal keys keep their order.
QList<RatePair> sortControlRatePairs(const QList<RatePair> &columns);

// The file line of one region: province, city, then "rate=rain" for each pair with both cells
// non-blank (after trimming), joined by "|" with quoting.
QString customRateLine(const QString &province, const QString &city, const QList<RatePair> &pairs);

// True when a line's first field equals province and its second city (exact).
bool customLineMatches(const QString &line, const QString &province, const QString &city);

// Reads the file (byte-order-mark detection, GBK otherwise). A missing file gives no lines and
// the GBK encoding; false with the reason when it exists but cannot be read.
bool readCustomControlRates(const QString &programFolder, TextLines &out, QString *error = nullptr);

// The save of the editor: names trimmed, pairs sorted (sortControlRatePairs), every line of the
// same province and city removed, the new line appended, the file written back in the encoding it was read with
// (GBK when new) through OutputFile. False with the reason; the old file is then unchanged.
bool saveCustomControlRate(const QString &programFolder, const QString &province,
                           const QString &city, const QList<RatePair> &pairs,
                           QString *error = nullptr);

// The region-exists check of the editor's OK button (names trimmed): a custom line for the pair,
// else a shown database region named city whose parent (or itself, for a top-level row) is
// named province. Fails when a database query fails or the custom file cannot be read.
bool customRegionExists(const QStringList &customLines, const QString &province,
                        const QString &city);
Result<bool> regionExists(const QStringList &customLines, const RainfallDatabase *db,
                          const QString &province, const QString &city);
// The same, reading the custom file of the program folder.
Result<bool> regionExists(const QString &programFolder, const RainfallDatabase *db,
                          const QString &province, const QString &city);

// The question asked when the region exists.
QString regionExistsQuestion(const QString &province, const QString &city);

} // namespace drellow
