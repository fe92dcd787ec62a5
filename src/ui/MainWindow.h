#pragma once
// The main window: the frame, the menus and the wiring between its rooms — the project
// settings (RegionPanel), the zones (ZoneStack), the results (ResultsPanel) and the project
// commands (ProjectCommands) — and the project they all show.
#include <memory>
#include <optional>
#include <QMainWindow>

#include "core/calculation.h"
#include "core/project.h"
#include "core/project_snapshot.h"
#include "data/options.h"
#include "data/regions.h"

class QAction;
class QMenu;
class QSplitter;

namespace drellow {
class ProjectSession;
}

namespace drellow::ui {

class BalloonHint;
class EditCommands;
class EditHistory;
class ProgressController;
class ProjectCommands;
class RegionPanel;
class ResultsPanel;
class ZoneNameEditor;
class ZonePanel;
class ZoneStack;

// Where the program looks for its files; empty texts mean the usual places.
struct StartupFolders {
    QString programFolder;   // the executable's folder
    QString userFolder;      // the per-user folder with "options.ini"
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const StartupFolders &folders = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // A fatal start-up condition was met (its message, if any, has been shown): the program ends.
    bool startupFailed() const { return startupFailed_; }

    // --- the project and the state other windows read ---
    ProjectModel &project();
    ZoneRecord &siteRecord() { return project().zones.site(); }
    RegionSelection &regions();
    // Whether the project differs from the one opened, saved or started: the undo history
    // away from its clean state, or an edit under way.
    bool isModified() const;
    // false: the project as it stands counts as saved; true: as changed beyond undoing.
    void setModified(bool modified);
    // Every change of the project says so here; it becomes an undo step once done.
    void markModified();
    QString projectFileName() const;
    // "文件名[*] - Drellow 海绵城市设计计算", the mark showing unsaved edits.
    void updateWindowTitle();
    // A report is being written: report commands refuse a second one meanwhile.
    bool reportInProgress() const { return reportInProgress_; }
    void setReportInProgress(bool busy) { reportInProgress_ = busy; }
    int appliedConfigIndex() const { return appliedConfigIndex_; }
    QString programFolder() const { return programFolder_; }
    QString optionsFile() const { return optionsFile_; }
    const QStringList &flowCoefficientRanges() const { return flowCoefficientRanges_; }
    const QStringList &rainfallCoefficientRanges() const { return rainfallCoefficientRanges_; }
    bool autoRelate() const;
    bool showPsi() const;
    QString safeRateText() const;

    // --- the rooms ---
    ProgressController *progress() const { return progress_.get(); }
    ProjectCommands &projectCommands() const { return *commands_; }
    ZoneStack &zones() const { return *zoneStack_; }
    BalloonHint *balloon() const { return balloon_; }
    EditHistory &history() const { return *history_; }
    EditCommands &editCommands() const { return *editCommands_; }

    // --- zones ---
    void addZone();
    // 添加新汇水分区: a zone added, scrolled into view, the keyboard in its first area cell.
    void addZoneForUser();
    void deleteZone(ZonePanel *zone);
    qsizetype zoneCount() const;
    ZonePanel *zonePanel(qsizetype index) const;   // 1..n
    qsizetype zoneIndexOf(const ZonePanel *zone) const;
    void refreshZoneNames();
    void rebuildRunoffMenus();
    // After the runoff catalog editor: its configuration names and selection replace the
    // configuration box's, every zone's add-surface menu is rebuilt and the configuration
    // switch runs (which may start a new project, removing every zone panel).
    void adoptRunoffConfigs(const QStringList &names, int index);
    ZoneNameEditor *nameEditor();

    // --- the calculation ---
    // Every zone and the site from the grids as they stand; the results panel follows. No
    // event is processed during the run; the balloon of an invalid cell is shown right after
    // it, from the event loop.
    void recalculate();
    // The last invalid cell a run stopped at (none after a complete run).
    const std::optional<InvalidCell> &lastInvalidCell() const { return lastInvalid_; }

    // --- the project as a whole (the commands ask the questions and show the messages) ---
    void initProject();
    // "工程名称...": the project's name for its books (the project file's "工程名称").
    void editProjectName();
    bool openProjectFrom(const QString &path, QString *error);
    bool saveProjectTo(const QString &path, QString *error);

    // --- undo and redo (MainWindowSnapshots.cpp) ---
    // The project as the window shows it: the grids' rows and the settings into the model,
    // and a copy of it with the configuration chosen.
    ProjectSnapshot snapshot();
    // Shows a snapshot as opening a project shows one, without calculating: the region, the
    // configuration, the target, the safety factor and every zone's rows.
    void showSnapshot(const ProjectSnapshot &snapshot);

signals:
    // A calculation run ended (complete or stopped at an invalid cell).
    void recalculated();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildFileMenu();
    void showSnapshotZones(const ZoneList &zones, const QStringList &titles);
    void buildViewMenu();
    // The output, tools and help menus with disabled placeholders, which the report and help
    // commands replace with their own actions when they attach.
    void buildToolMenus();
    QWidget *buildLeftPanel();
    void readOptions();
    void writeOptions();
    bool openDatabase();
    // The "错误" box of a load that failed for another reason than a missing file.
    void showUnlessMissing(const Status &status);
    void runoffConfigChosen(int index);
    void clearAllResults();
    void rebuildCoefficientRanges();
    // A panel for zone record index, showing the record's rows.
    void showZone(ZonePanel *panel, qsizetype index);
    void syncModelFromWidgets();
    void showInvalidCell(const InvalidCell &cell);
    void fail();

    std::unique_ptr<ProjectSession> session_;
    std::unique_ptr<ProgressController> progress_;
    ProjectCommands *commands_ = nullptr;
    EditHistory *history_ = nullptr;
    EditCommands *editCommands_ = nullptr;
    RegionPanel *regionPanel_ = nullptr;
    ZoneStack *zoneStack_ = nullptr;
    ResultsPanel *resultsPanel_ = nullptr;
    BalloonHint *balloon_ = nullptr;
    QSplitter *splitter_ = nullptr;
    QAction *showPsiAction_ = nullptr;
    QAction *autoRelateAction_ = nullptr;
    std::optional<InvalidCell> lastInvalid_;
    std::optional<WindowGeometry> savedGeometry_;   // as the last run left the window
    StartupFolders folders_;
    bool startupFailed_ = false;
    bool calculating_ = false;
    quint64 runNumber_ = 0;   // counts the runs; a queued balloon belongs to one run
    bool reportInProgress_ = false;
    int appliedConfigIndex_ = 0;
    QString programFolder_;
    QString optionsFile_;
    QStringList flowCoefficientRanges_;       // kind=range
    QStringList rainfallCoefficientRanges_;   // kind=range
};

} // namespace drellow::ui
