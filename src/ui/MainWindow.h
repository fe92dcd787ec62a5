#pragma once
// The main window: project settings, the control-rate table, the stack of zone panels, the
// results, the menus, and the routines every other window calls (the calculation run, zones,
// project commands).
#include <memory>
#include <vector>
#include <QMainWindow>
#include <QPointer>

#include "core/calculation.h"
#include "core/project.h"
#include "data/options.h"
#include "data/project_file.h"
#include "data/regions.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QVBoxLayout;

namespace drellow::ui {

class BalloonHint;
class RegionComboBox;
class ZonePanel;
class ZoneNameEditor;
class ProgressController;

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

    // --- state shared with the other windows ---
    ProjectModel &project() { return project_; }
    ZoneRecord &siteRecord() { return project_.zones.site(); }
    // Set by every change of the project since it was opened, saved or started.
    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    QString projectFileName() const { return projectFileName_; }
    // A report is being written: report commands refuse a second one meanwhile.
    bool reportInProgress() const { return reportInProgress_; }
    void setReportInProgress(bool busy) { reportInProgress_ = busy; }
    int appliedConfigIndex() const { return appliedConfigIndex_; }
    QString programFolder() const { return programFolder_; }
    QString optionsFile() const { return optionsFile_; }
    const QStringList &flowCoefficientRanges() const { return flowCoefficientRanges_; }
    const QStringList &rainfallCoefficientRanges() const { return rainfallCoefficientRanges_; }
    RegionSelection &regions() { return *regions_; }
    ProgressController *progress() const { return progress_.get(); }

    bool autoRelate() const;
    bool showPsi() const;
    QString safeRateText() const;

    // --- zones ---
    void addZone();
    void deleteZone(ZonePanel *zone);
    qsizetype zoneIndexOf(const ZonePanel *zone) const;
    ZonePanel *zonePanel(qsizetype index) const;   // 1..n
    qsizetype zoneCount() const { return qsizetype(panels_.size()); }
    void refreshZoneNames();
    void foldAllZones(bool fold);
    void rebuildRunoffMenus();
    ZoneNameEditor *nameEditor();

    // --- the calculation and the results ---
    void recalculate();
    void showSelectedResults();
    void safeRateEdited();
    // The last invalid cell a run stopped at (none after a complete run).
    const std::optional<InvalidCell> &lastInvalidCell() const { return lastInvalid_; }

    // --- start-up and project ---
    void initProject();
    bool saveProject(const QString &fileName);
    void openProject();
    // The part of opening after the file has been chosen; false when nothing was opened.
    bool openProjectFile(const QString &path);
    void newProject();
    void exitProgram();
    // The question before unsaved work is dropped: true when the command may go on.
    bool askToSaveChanges();

    // --- region selection ---
    void provinceEdited();
    void cityEdited();
    void refillProvinceList();
    void refillCityList();
    bool reloadRegions(const QString &province, const QString &city);
    void runoffConfigChosen();
    void fitSettingsHeight();

    // Controls (objectNames as the users' documentation names them).
    QWidget *Panel_Left = nullptr;
    QWidget *Panel_Right = nullptr;
    QWidget *Panel_LeftTop = nullptr;
    QWidget *Panel_LeftTopTop = nullptr;
    QWidget *Panel_ClientBottom = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QSplitter *Splitter_Main = nullptr;
    RegionComboBox *ComboBox_Province = nullptr;
    RegionComboBox *ComboBox_City = nullptr;
    QComboBox *ComboBox_RunoffRateDefine = nullptr;
    QLineEdit *Edit_SafeRate = nullptr;
    QTableWidget *StringGrid_ControlRate = nullptr;
    QComboBox *Combobox_Result = nullptr;
    QLabel *Label_Location = nullptr;
    QTableWidget *StringGrid_Result = nullptr;
    QPushButton *Button_CheckUpdate = nullptr;
    QPushButton *Button_GenTables = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_GenCalcBook = nullptr;
    QPushButton *Button_showFlowChart = nullptr;
    QPushButton *Button_ShowCustomControlRateFrom = nullptr;
    QPushButton *Button_AddNewCalcArea = nullptr;
    BalloonHint *BalloonHint1 = nullptr;

    QAction *Menu_New = nullptr;
    QAction *Menu_Open = nullptr;
    QAction *Menu_Save = nullptr;
    QAction *Menu_SaveAs = nullptr;
    QAction *Menu_Exit = nullptr;
    QAction *Menu_FoldAll = nullptr;
    QAction *Menu_UnfoldAll = nullptr;
    QAction *Menu_ShowLLJLXS = nullptr;
    QAction *Menu_AutoRelateAddLid = nullptr;
    QMenu *PopupMenuCalcBook = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    QWidget *buildLeftPanel();
    QWidget *buildRightPanel();
    void initResultGrid();
    void readOptions();
    void writeOptions();
    void fillRunoffConfigBox();
    bool openDatabase();
    void removeAllZones();
    void refillResultSelector();
    void rebuildCoefficientRanges();
    void fillControlRateGrid();
    void fillControlRateWidths();
    void afterControlRateLoaded();
    void clearAllResults();
    void syncModelFromWidgets();
    void showInvalidCell(const InvalidCell &cell);
    void filterRegionBox(RegionComboBox *box, const RegionList &list);
    void selectTargetRate(const QString &rateText);
    void fail();

    ProjectModel project_;
    bool modified_ = false;
    QString projectFileName_;
    bool reportInProgress_ = false;
    int appliedConfigIndex_ = 0;
    QString programFolder_;
    QString optionsFile_;
    QStringList flowCoefficientRanges_;       // kind=range
    QStringList rainfallCoefficientRanges_;   // kind=range
    std::unique_ptr<RegionSelection> regions_;
    std::unique_ptr<ProgressController> progress_;
    std::vector<ZonePanel *> panels_;
    QVBoxLayout *zoneLayout_ = nullptr;
    QPointer<ZoneNameEditor> nameEditor_;
    std::optional<InvalidCell> lastInvalid_;
    StartupFolders folders_;
    bool startupFailed_ = false;
    bool calculating_ = false;
    int controlRateColumn_ = 1;
};

} // namespace drellow::ui
