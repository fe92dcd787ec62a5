#pragma once
// Province and city lists, the control-rate table of the chosen city and the selection logic
// behind the two region boxes; shared by the main window and the command-line program.
#include <optional>
#include "core/result.h"
#include <QString>
#include <QStringList>

namespace drellow {

class RainfallDatabase;

// provinces / cities: entries "initials=name", kept sorted by the whole entry compared
// case-insensitively; adding an entry equal to an existing one is ignored.
class RegionList {
public:
    // "pinyinInitials(name)=name".
    static QString entryFor(const QString &name);

    void clear() { entries_.clear(); }
    // Adds the entry of name (callers trim); false when an equal entry is already there.
    bool add(const QString &name);
    // The same as add for each name in turn, in time linear in the names (and their sort):
    // the entries are sorted once at the end instead of inserted one at a time.
    void addAll(const QStringList &names);

    qsizetype count() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const QStringList &entries() const { return entries_; }
    QString name(qsizetype index) const;
    QString initials(qsizetype index) const;
    QStringList names() const;

    // True when some entry has exactly that name.
    bool containsName(const QString &name) const;
    // Index of the last entry with exactly that name, or -1.
    qsizetype lastIndexOfName(const QString &name) const;

    // The names whose initials begin with the initials of the typed text (upper-cased and
    // trimmed first), in list order. A blank text gives every name.
    QStringList filterNames(const QString &typed) const;

private:
    QStringList entries_;
};

// The first field of a custom line is the province, the second the city, the rest the pairs.
// Lines are split on "|" with double-quote quoting, into at most limits::MaxControlRatePairs + 3
// fields (a longer table shows as one pair too many).
QStringList customLineFields(const QString &line);

// Fills controlRateTable from a "rate=rain|..." text: "|", blanks and control characters all
// separate items; a quoted item keeps its blanks. At most limits::MaxControlRatePairs + 1 items
// are read, so a table past the limit shows as one item too many, however long the text.
QStringList controlRateTableFromText(QStringView text);

// The Source text shown for a table taken from the custom file.
QString customControlRateSource();   // "自定义年径流总量控制率"

// The texts of StringGrid_ControlRate: column 0 holds the headers, column i+1 pair i.
struct ControlRateGridTexts {
    QString rateHeader;          // "目标年径流总量控制率(%)"
    QString rainfallHeader;      // "目标设计降雨量(mm)"
    QStringList rates;           // rate of pair i + "%"
    QStringList rainfalls;       // rainfall of pair i
};
ControlRateGridTexts controlRateGridTexts(const QStringList &controlRateTable);

// A control-rate table and where it came from.
struct ControlRateSelection {
    QStringList table;     // controlRateTable: "rate=rain" items
    QString source;        // database Source column, or customControlRateSource()
    bool fromCustomFile = false;
};

// The region state of the main window without its widgets.
class RegionSelection {
public:
    // db may be closed or null: the lists then come from the custom file alone.
    RegionSelection(const RainfallDatabase *db, QString programFolder);

    // Rebuilds provinces from the database (Q4) and the custom file, reloads customRateLines
    // and empties cities. Fails when the custom file exists but cannot be read (FileUnreadable,
    // FileTooLarge; the database's provinces are loaded all the same) or when the database's
    // query fails (Database; the custom file's provinces are loaded all the same).
    Status loadProvinces();
    // Rebuilds cities for that province (Q5, Q6, then custom lines, last to first). Fails when
    // a database query fails; the custom file's cities are loaded all the same.
    Status loadCities(const QString &province);

    // The table for a province and city: the last matching custom line, else the database
    // (Q7, Q8). Nothing when neither has a row (an existing line without pairs falls back too);
    // a failing database query is an error, not "nothing", and so is a table of more than
    // limits::MaxControlRatePairs pairs (BadContent; a custom line that long does not fall back).
    Result<std::optional<ControlRateSelection>> findControlRateTable(const QString &province,
                                                                     const QString &city) const;

    // A province item chosen: selectedProvince is set when the list holds it, its cities are
    // loaded and the first one is chosen (as chooseCity). Returns the chosen city, if any.
    std::optional<QString> chooseProvince(const QString &provinceItem);
    // A city item chosen under the chosen province item (empty when none): selectedCity is set
    // when the list holds it; controlRateTable is emptied and loaded. True when a table was
    // found (the grid and the results are refreshed); false leaves them as they were, with an
    // empty controlRateTable.
    bool chooseCity(const QString &provinceItem, const QString &cityItem);
    // No item chosen in the province box (typing): both selections are emptied.
    void clearSelection();

    // Rebuilds the lists and chooses the given province and city (the last equal entries).
    // True when both were found. A missing city keeps the table of the province's first city.
    bool reloadRegions(const QString &province, const QString &city);
    // The first failure of the last loadProvinces, chooseProvince, chooseCity or reloadRegions
    // (a custom file that cannot be read, a database query that failed); they carry on with
    // what they could read, so their own results stay as described, and the caller shows this.
    Status lastFailure() const { return lastFailure_; }

    const RegionList &provinces() const { return provinceList_; }
    const RegionList &cities() const { return cityList_; }
    const QStringList &customRateLines() const { return customRateLines_; }
    const QStringList &controlRateTable() const { return controlRateTable_; }
    QString controlRateSource() const { return controlRateSource_; }
    QString selectedProvince() const { return selectedProvince_; }
    QString selectedCity() const { return selectedCity_; }
    // The items chosen in the two boxes (empty when none).
    QString chosenProvinceItem() const { return chosenProvince_; }
    QString chosenCityItem() const { return chosenCity_; }
    // Both selections set: the calculation may run.
    bool hasLocation() const { return !selectedProvince_.isEmpty() && !selectedCity_.isEmpty(); }

    QString programFolder() const { return programFolder_; }
    const RainfallDatabase *database() const { return db_; }

private:
    const RainfallDatabase *db_;
    QString programFolder_;
    RegionList provinceList_;
    RegionList cityList_;
    QStringList customRateLines_;
    // customRateLines_ split once (a line may be megabytes long and is asked for every
    // province and city): trimmed names, and the pairs as one text for the table reader.
    struct CustomRegion {
        QString province;
        QString city;
        bool hasCity = false;
        QString pairsText;
    };
    QList<CustomRegion> customRegions_;
    QStringList controlRateTable_;
    QString controlRateSource_;
    QString selectedProvince_;
    QString selectedCity_;
    QString chosenProvince_;
    QString chosenCity_;
    Status lastFailure_;

    void noteFailure(const Status &status);
    // chooseProvince / chooseCity without resetting lastFailure_ (for the calls within).
    std::optional<QString> selectProvince(const QString &provinceItem);
    bool selectCity(const QString &provinceItem, const QString &cityItem);
};

} // namespace drellow
