// MainWindow: the project as undo and redo see it — taken from the widgets as a snapshot, and
// shown again from one.
#include "ui/MainWindow.h"

#include "data/project_session.h"
#include "ui/BalloonHint.h"
#include "ui/EditHistory.h"
#include "ui/RegionPanel.h"
#include "ui/ResultsPanel.h"
#include "ui/ZonePanel.h"
#include "ui/ZoneStack.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

bool MainWindow::isModified() const
{
    return history_->isModified();
}

void MainWindow::setModified(bool modified)
{
    if (modified)
        history_->markUnsaved();
    else
        history_->markSaved();
}

void MainWindow::markModified()
{
    history_->notePending();
}

ProjectSnapshot MainWindow::snapshot()
{
    // Taking a snapshot also updates the live model, so it has to run while the widgets hold the
    // state to be kept.
    syncModelFromWidgets();
    ProjectModel &model = project();
    QStringList titles;
    // Bounded by both counts, since addZone() creates the record before its panel and the two can
    // differ for a moment.
    for (qsizetype z = 1; z <= zoneCount() && z <= model.zones.zoneCount(); ++z) {
        zonePanel(z)->copyGridsInto(model.zones.record(z));
        titles << zonePanel(z)->titleText();
    }
    return {model, regionPanel_->runoffConfigIndex(), appliedConfigIndex_, titles};
}

void MainWindow::showSnapshot(const ProjectSnapshot &snapshot)
{
    balloon_->hideHint();
    zoneStack_->hideNameEditor();
    const ProjectModel &model = snapshot.model;
    if (model.province != regions().selectedProvince() || model.city != regions().selectedCity())
        regionPanel_->reloadRegions(model.province, model.city);
    // Compared now, because the assignment below makes both catalogues equal.
    const bool catalogChanged = model.runoffCatalog != project().runoffCatalog;
    regionPanel_->setRunoffConfigIndex(snapshot.configIndex);
    session_->selectConfig(snapshot.configIndex);
    appliedConfigIndex_ = snapshot.appliedConfigIndex;
    // Assigns into the existing object, so the pointer to its zones held by the results panel
    // stays valid.
    project() = model;
    if (regionPanel_->safeRateText() != model.safeRateText)
        regionPanel_->setSafeRateText(model.safeRateText);
    regionPanel_->selectTargetRate(model.targetRateText);
    // Has to follow the assignment, as the ranges are parsed from the project's own catalogue.
    if (catalogChanged)
        rebuildCoefficientRanges();
    showSnapshotZones(model.zones, snapshot.zoneTitles);
    if (catalogChanged)
        rebuildRunoffMenus();
    resultsPanel_->refillSelector();
}

// Panels are kept where the number of zones allows: panel i shows zone i of the snapshot, and
// only grids whose rows differ are refilled.
void MainWindow::showSnapshotZones(const ZoneList &zones, const QStringList &titles)
{
    // Panels go from the end so that the others keep their numbers: from five to three, 5 and then
    // 4 are removed.
    while (zoneCount() > zones.zoneCount())
        zoneStack_->removePanel(zonePanel(zoneCount()));
    for (qsizetype z = 1; z <= zones.zoneCount(); ++z) {
        ZonePanel *panel = zonePanel(z);
        if (!panel) {
            panel = zoneStack_->appendPanel();
            panel->setupGrids(showPsi());
            panel->rebuildRunoffMenu();
            panel->buildLidMenu();
        }
        panel->setZoneKey(zones.key(z));   // panel i shows zone i of the snapshot
        panel->updateTitle();
        // Zones count from 1 and titles from 0; a zone beyond the list keeps the title
        // updateTitle() gave it.
        if (z - 1 < titles.size())
            panel->setTitleText(titles.at(z - 1));
        const ZoneRecord &record = zones.record(z);
        ZoneRecord shown;
        // The comparison needs the rows on screen: project() already equals the snapshot here and
        // would show no difference.
        panel->copyGridsInto(shown);
        if (shown.runoffRows != record.runoffRows)
            panel->setRunoffRows(record.runoffRows);
        if (shown.lidRows != record.lidRows)
            panel->setLidRows(record.lidRows);
    }
}

} // namespace drellow::ui
