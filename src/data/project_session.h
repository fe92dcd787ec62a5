#pragma once
// The program's project state without its windows: what project initialisation and
// "打开工程..." establish (catalogs, configuration list, region and control-rate table, target
// column, safety factor, zones) and the calculation over it. The main window keeps one session
// and mirrors it in its widgets; the command-line program drives one directly.
#include <QString>
#include <QStringList>

#include "core/calculation.h"
#include "core/project.h"
#include "data/project_file.h"
#include "data/regions.h"

namespace drellow {

class RainfallDatabase;

enum class InitStatus {
    Ok,
    MissingLidCatalog,   // the program cannot run without "LID设施定义.txt"
};

// Failures that did not stop a step but must reach the user: a catalog or the custom
// control-rate file that exists but cannot be read, a rainfall database query that failed.
// The step carried on with what it could read; each is shown (window) or printed (command line).
using Problems = QList<Error>;

struct InitResult {
    InitStatus status = InitStatus::Ok;
    QString message;     // Chinese text for the "错误" box
    Problems problems;
    RunOutcome outcome;  // the calculation that ends the initialisation
    bool ok() const { return status == InitStatus::Ok; }
};

struct OpenResult {
    ProjectFileError error = ProjectFileError::None;
    QString message;            // Chinese reason when error != None; nothing has changed then
    bool upgraded = false;      // old format read: show oldProjectFormatMessage()
    bool regionFound = false;   // both province and city were found
    QString storedProvince;     // the region the file names
    QString storedCity;
    bool configFound = false;   // the stored configuration name is an item of the list
    bool configApplied = false; // the selected configuration's file was loaded into the catalog
    bool safeRateValid = false; // the stored safety factor parses as a number
    bool targetFound = false;   // the stored target rate is a column of the table
    Problems problems;
    RunOutcome outcome;         // the calculation after the zones were filled
    bool ok() const { return error == ProjectFileError::None; }
};

class ProjectSession {
public:
    // db may be null or closed: regions then come from the custom file alone.
    ProjectSession(QString programFolder, const RainfallDatabase *db);

    QString programFolder() const { return programFolder_; }
    ProjectModel &model() { return model_; }
    const ProjectModel &model() const { return model_; }
    RegionSelection &regions() { return regions_; }
    const RegionSelection &regions() const { return regions_; }

    // The "自动关联添加" option, used when zones get their default rows.
    bool autoRelateAddLid() const { return autoRelateAddLid_; }
    void setAutoRelateAddLid(bool on) { autoRelateAddLid_ = on; }

    // ComboBox_RunoffRateDefine: items (built once), the selected and the applied position.
    const QStringList &runoffConfigs() const { return runoffConfigs_; }
    qsizetype selectedConfigIndex() const { return selectedConfig_; }
    qsizetype appliedConfigIndex() const { return appliedConfig_; }
    QString selectedConfigName() const { return runoffConfigs_.value(selectedConfig_); }
    // Selects an item of the list (nothing else changes); out of range is ignored.
    void selectConfig(qsizetype index);
    // Loads the selected configuration into the catalog when its file exists and records it as
    // applied; otherwise the catalog is unchanged and the result says why (FileMissing,
    // FileUnreadable).
    Status applySelectedConfig();

    // The control-rate grid: its texts for the current table and the design target column
    // (pair index, -1 when the table is empty).
    ControlRateGridTexts controlRateGrid() const;
    qsizetype targetColumn() const { return targetColumn_; }
    // Makes a pair the design target (out of range: the first pair) and copies its texts into
    // the model.
    void setTargetColumn(qsizetype pairIndex);

    // The file the project was opened from or last saved to (absolute); empty for a new one.
    QString fileName() const { return fileName_; }

    // initProject without windows, after the rainfall database step: catalogs, configuration
    // list, the first province and city, safety factor "100", one zone with the default
    // surfaces, a calculation; modified and the file name cleared.
    InitResult initProject();

    // "打开工程..." after the unsaved-work question and the file dialog. A file that cannot be
    // read, lacks the signature or has a bad zone count changes nothing. Otherwise: regions
    // through reloadRegions, the stored configuration selected (and applied when its file
    // exists), the safety factor, the target column (the stored rate, else the first), the zones,
    // a calculation, and the file name.
    OpenResult openProject(const QString &path);

    // "保存工程": a calculation (so the LID storage volumes are current), then the file.
    // modified is cleared only when the file was written.
    bool saveProject(const QString &path, QString *error = nullptr);

    // runCalculation over the model, with the region's table and target as they stand.
    RunOutcome calculate();

private:
    void syncRegionIntoModel();

    QString programFolder_;
    RegionSelection regions_;
    ProjectModel model_;
    QStringList runoffConfigs_;
    qsizetype selectedConfig_ = 0;
    qsizetype appliedConfig_ = 0;
    qsizetype targetColumn_ = -1;
    QString fileName_;
    bool autoRelateAddLid_ = true;
};

} // namespace drellow
