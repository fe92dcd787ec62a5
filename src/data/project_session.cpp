/*
 * Keeps one project model in step with the region choice, the runoff configuration and the file on
 * disk. Starting a new project and opening one follow the same path: catalogs and region are
 * loaded, the region's control-rate table is copied into the model, a target column is picked from
 * that table, zones are put in, and the calculation runs last. Load problems met on the way are
 * collected in the result instead of stopping the work. Saving recalculates first, then writes the
 * model.
 */
#include "data/project_session.h"

#include <QFileInfo>

#include "core/numbers.h"
#include "data/lid_catalog.h"
#include "data/runoff_catalog.h"
#include "data/zone_rows.h"

using namespace Qt::StringLiterals;

namespace drellow {

// The parameter is empty after the move, so regions_ is given the member; programFolder_ must
// therefore stay declared before regions_, as members are initialised in declaration order.
ProjectSession::ProjectSession(QString programFolder, const RainfallDatabase *db)
    : programFolder_(std::move(programFolder)), regions_(db, programFolder_)
{
}

// Changes only the selection and the name in the model; the catalog stays as it was until
// applySelectedConfig loads it. An index outside the list is ignored.
void ProjectSession::selectConfig(qsizetype index)
{
    if (index < 0 || index >= runoffConfigs_.size())
        return;
    selectedConfig_ = index;
    model_.runoffConfigName = runoffConfigs_[index];
}

Status ProjectSession::applySelectedConfig()
{
    const QString path = runoffConfigPath(programFolder_, selectedConfigName());
    const Status loaded = loadRunoffConfig(path, model_.runoffCatalog);
    // After a failed load appliedConfig_ keeps its former index, so it can differ from
    // selectedConfig_.
    if (loaded)
        appliedConfig_ = selectedConfig_;
    return loaded;
}

namespace {

// A missing file is an ordinary state the caller handles; anything else the user must see.
void noteProblem(Problems &problems, const Status &status)
{
    if (!status.ok() && status.code() != ErrorCode::FileMissing)
        problems.append(status.error());
}

} // namespace

ControlRateGridTexts ProjectSession::controlRateGrid() const
{
    return controlRateGridTexts(model_.controlRateTable);
}

// Needs the control-rate table already in the model. An index outside the grid falls back to
// column 0, so the -1 of a failed search selects the first rate; with an empty grid the column
// becomes -1 and both texts are cleared.
void ProjectSession::setTargetColumn(qsizetype pairIndex)
{
    const ControlRateGridTexts grid = controlRateGrid();
    if (grid.rates.isEmpty()) {
        targetColumn_ = -1;
        model_.targetRateText.clear();
        model_.targetRainText.clear();
        return;
    }
    targetColumn_ = (pairIndex >= 0 && pairIndex < grid.rates.size()) ? pairIndex : 0;
    model_.targetRateText = grid.rates.value(targetColumn_);
    model_.targetRainText = grid.rainfalls.value(targetColumn_);
}

void ProjectSession::syncRegionIntoModel()
{
    model_.province = regions_.chosenProvinceItem();
    model_.city = regions_.chosenCityItem();
    model_.controlRateTable = regions_.controlRateTable();
    model_.controlRateSource = regions_.controlRateSource();
}

InitResult ProjectSession::initProject()
{
    InitResult result;
    const QString lidPath = lidCatalogPath(programFolder_);
    // Checked before anything is changed, so the current project survives this failure.
    if (!QFileInfo(lidPath).isFile()) {
        result.status = InitStatus::MissingLidCatalog;
        result.message = u"没有发现配置文件，请把程序压缩包完整解压到一个文件夹。"_s;
        return result;
    }
    model_.zones.clearZones();
    model_.controlRateTable.clear();
    model_.controlRateSource.clear();

    // The list is read only while it is empty; a later new project keeps the configuration
    // selected at that time.
    if (runoffConfigs_.isEmpty()) {
        runoffConfigs_ = listRunoffConfigs(programFolder_);
        selectedConfig_ = 0;
    }
    // A missing configuration file keeps the previous catalog (empty at start-up).
    noteProblem(result.problems,
                loadRunoffConfig(runoffConfigPath(programFolder_, selectedConfigName()), model_.runoffCatalog));
    model_.runoffConfigName = selectedConfigName();
    noteProblem(result.problems, loadLidCatalog(lidPath, model_.lidCatalog));

    // The first province and its first city, which brings that city's table.
    noteProblem(result.problems, regions_.loadProvinces());
    if (!regions_.provinces().isEmpty()) {
        regions_.chooseProvince(regions_.provinces().name(0));
        noteProblem(result.problems, regions_.lastFailure());
    } else {
        regions_.clearSelection();
    }
    syncRegionIntoModel();
    setTargetColumn(0);

    model_.safeRateText = u"100"_s;
    model_.drawdownTimes.clear();
    model_.continuousCheckInTables = false;
    addDefaultZone(model_, autoRelateAddLid_);
    result.outcome = calculate();
    model_.modified = false;
    fileName_.clear();
    model_.projectName.clear();
    model_.fileBaseName.clear();
    return result;
}

OpenResult ProjectSession::openProject(const QString &path)
{
    OpenResult result;
    // A file that fails to parse returns here with the open project untouched.
    const ProjectFileReadResult read = readProjectFile(path);
    if (!read.ok()) {
        result.error = read.error;
        result.message = read.message;
        return result;
    }
    const ProjectFileData &data = read.data;
    result.upgraded = data.upgraded;

    model_.zones.clearZones();

    result.storedProvince = data.province;
    result.storedCity = data.city;
    result.regionFound = regions_.reloadRegions(data.province, data.city);
    noteProblem(result.problems, regions_.lastFailure());
    syncRegionIntoModel();

    // The stored configuration is selected and, when its file exists, applied, so the zones
    // are computed with the attributes they were designed with.
    qsizetype config = 0;
    // The first name that matches regardless of case wins; without a match index 0 is selected and
    // configFound is left unset.
    for (qsizetype i = 0; i < runoffConfigs_.size(); ++i) {
        if (runoffConfigs_[i].compare(data.runoffConfigName, Qt::CaseInsensitive) == 0) {
            config = i;
            result.configFound = true;
            break;
        }
    }
    selectConfig(config);
    const Status applied = applySelectedConfig();
    result.configApplied = applied.ok();
    noteProblem(result.problems, applied);

    model_.safeRateText = data.safeRateText;
    model_.drawdownTimes = data.drawdownTimes;
    model_.continuousCheckInTables = data.continuousCheckInTables;
    result.safeRateValid = isNumber(data.safeRateText);

    const ControlRateGridTexts grid = controlRateGrid();
    // The match is on the exact text: with rates "70%", "75%", "80%", a stored "80%" gives column
    // 2, while "80" gives -1 and so column 0, with targetFound false.
    const qsizetype column = grid.rates.indexOf(data.targetRateText);
    result.targetFound = column >= 0;
    setTargetColumn(column);

    applyProjectZones(model_, data);
    model_.projectName = data.projectName;
    result.outcome = calculate();
    fileName_ = QFileInfo(path).absoluteFilePath();
    model_.fileBaseName = QFileInfo(path).completeBaseName();
    return result;
}

bool ProjectSession::saveProject(const QString &path, QString *error)
{
    calculate();
    // The file name and the modified flag change only after a successful write, so a failed save
    // leaves the project tied to its previous file.
    if (!writeProjectFile(path, model_, error))
        return false;
    fileName_ = QFileInfo(path).absoluteFilePath();
    // Only the last suffix is dropped: "a.b.txt" gives "a.b".
    model_.fileBaseName = QFileInfo(path).completeBaseName();
    model_.modified = false;
    return true;
}

RunOutcome ProjectSession::calculate()
{
    return runCalculation(model_);
}

} // namespace drellow
