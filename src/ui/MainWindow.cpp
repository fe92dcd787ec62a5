/*
 * Builds the main window and keeps widgets, project model and results in step. The project lives
 * in session_, while the user edits grids and boxes; each calculation run copies the widgets into
 * the model, calculates, then writes storage volumes and results back. Opening a project goes the
 * other way, from the session's records into new panels, and is followed by a run. Zones are
 * numbered from 1, the same in the model and in the panel stack. initProject() creates the
 * session, so project() and regions() depend on it having succeeded; a failed start sets
 * startupFailed_, which switches off calculation and the questions on closing.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/lid_catalog.h"
#include "data/program_folder.h"
#include "data/project_file.h"
#include "data/project_session.h"
#include "data/rainfall_database.h"
#include "data/runoff_catalog.h"
#include "ui/BalloonHint.h"
#include "ui/ControlRateChartWindow.h"
#include "ui/ContinuousCheckDialog.h"
#include "ui/EditCommands.h"
#include "ui/EditHistory.h"
#include "ui/HelpCommands.h"
#include "ui/MessageBox.h"
#include "ui/ProgressDialog.h"
#include "ui/WaitCursor.h"
#include "ui/ProjectCommands.h"
#include "ui/RegionPanel.h"
#include "ui/ReportCommands.h"
#include "ui/ResultsPanel.h"
#include "ui/ZoneNameEditor.h"
#include "ui/ZonePanel.h"
#include "ui/WindowPlacement.h"
#include "net/product_settings.h"
#include "ui/ZoneStack.h"
#include "ui/NameInputDialog.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
// An empty folder stays empty; adding a slash would turn it into the root folder. "D:/data"
// becomes "D:/data/", while "D:\data\" already ends in a separator and is returned unchanged.
QString withTrailingSeparator(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder;
}

// Returns the action it was given, so naming can wrap addAction() and the result can still be
// stored or given a shortcut.
QAction *named(QAction *action, const QString &objectName)
{
    action->setObjectName(objectName);
    return action;
}
} // namespace

// The order matters throughout. The command objects come before the menus and panels that connect
// to them, the options are read before the project because new panels ask showPsi(), and the
// commands that attach themselves to existing items come last.
MainWindow::MainWindow(const StartupFolders &folders, QWidget *parent)
    : QMainWindow(parent), folders_(folders)
{
    setObjectName(u"FormDrellow"_s);
    setWindowTitle(ProductSettings::builtIn().productTitle);
    QFont font = QApplication::font();
    font.setFamilies({u"SimSun"_s, u"宋体"_s, u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s});
    font.setPointSize(9);
    setFont(font);

    progress_ = std::make_unique<ProgressController>(this);
    commands_ = new ProjectCommands(this);
    history_ = new EditHistory(this);
    // The title slot reads both commands_ and history_, so commands_ has to exist before the
    // history can report a change.
    connect(history_, &EditHistory::modifiedStateChanged, this, &MainWindow::updateWindowTitle);
    editCommands_ = new EditCommands(this);
    balloon_ = new BalloonHint(this);
    balloon_->setObjectName(u"BalloonHint1"_s);

    buildMenus();
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(u"Splitter_Main"_s);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(buildLeftPanel());
    resultsPanel_ = new ResultsPanel(this);
    splitter_->addWidget(resultsPanel_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    setCentralWidget(splitter_);
    statusBar()->setObjectName(u"StatusBar_Main"_s);
    // The grids are found by object name among the window's descendants, so this has to wait until
    // both halves of the splitter are built. Renaming a grid breaks the lookup without a compile
    // error.
    for (const auto *name : {"StringGrid_Result", "StringGrid_ControlRate"})
        editCommands_->attachGrid(findChild<QTableWidget *>(QString::fromLatin1(name)));
    editCommands_->attachRegionBoxes();
    resize(854, 586 + menuBar()->sizeHint().height());
    const int resultsWidth = resultsPanel_->sizeHint().width();
    // The left side gets what the results panel and the handle leave over: with a hint of 300 and
    // a handle of 5 it is 854 - 300 - 5 = 549.
    splitter_->setSizes({854 - resultsWidth - splitter_->handleWidth(), resultsWidth});
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    connect(resultsPanel_->saveButton(), &QPushButton::clicked, commands_,
            [this] { commands_->saveProject(commands_->fileName()); });

    // Start-up, in order: the vocabulary, the user folder and options, the project.
    (void)variableNames();
    // A folder given at start-up replaces the user's default one; the options file and the saved
    // geometry both follow from this choice.
    const QString userFolder =
        folders_.userFolder.isEmpty() ? userFolderPath() : withTrailingSeparator(folders_.userFolder);
    ensureUserFolder(userFolder);
    optionsFile_ = optionsFilePath(userFolder);
    readOptions();
    // Kept for the window's lifetime, since it is applied twice: to the window and splitter now,
    // and to zone panels as they are added.
    savedGeometry_ = loadWindowGeometry(optionsFile_);
    if (savedGeometry_)
        applyWindowGeometry(this, splitter_, *savedGeometry_);
    // Connected before initProject(), which adds the first zone; later, that panel would miss its
    // saved geometry. The edit commands were connected to the same signal in buildLeftPanel() and
    // so handle a new panel first.
    connect(zoneStack_, &ZoneStack::panelAdded, this, [this](ZonePanel *panel) {
        if (savedGeometry_)
            applyZonePanelGeometry(panel, *savedGeometry_);
    });
    initProject();
    // The report commands, the curve window and the help commands connect themselves to the items
    // and buttons they serve.
    installReportCommands(this);
    // These installers run even when initProject() gave up early. session_ may then still be null,
    // so nothing called from here on may use project() or regions() without regard to
    // startupFailed().
    installControlRateCurve(this);
    installHelpCommands(this);
    installContinuousCheck(this);
}

MainWindow::~MainWindow()
{
    // Panels read the project while they go; let them go first, and their closing editors
    // record nothing.
    history_->stopRecording();
    // The edit commands follow the application's focus, which moves while the widgets go.
    delete editCommands_;
    editCommands_ = nullptr;
    // Left to the base class, the panels would be deleted only after the members, session_ among
    // them, were destroyed. Deleting the stack here also takes it out of its parent, so it is not
    // deleted twice.
    delete zoneStack_;
}

// Called from initProject(), which first runs inside the constructor, when no event loop may exist
// yet; the queued call waits until one does. The flag acts at once: recalculate() returns
// immediately and closeEvent() neither asks nor saves.
void MainWindow::fail()
{
    startupFailed_ = true;
    // Ends the event loop if one runs; main() also checks startupFailed() before running one.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- frame and menus

void MainWindow::buildMenus()
{
    // The calls add their menus from left to right, so their order is the order in the menu bar.
    // The edit menu is built by editCommands_, which must already exist.
    buildFileMenu();
    editCommands_->buildMenu(menuBar());
    buildViewMenu();
    buildToolMenus();
}

void MainWindow::buildFileMenu()
{
    QMenu *file = menuBar()->addMenu(u"文件(&F)"_s);
    // A local copy lets the save lambda capture the command object itself instead of the window.
    ProjectCommands *commands = commands_;
    named(file->addAction(u"新建工程"_s, commands, &ProjectCommands::newProject), u"Menu_New"_s);
    named(file->addAction(u"打开工程..."_s, commands, &ProjectCommands::openProject), u"Menu_Open"_s);
    QAction *save = file->addAction(u"保存工程"_s, commands,
                                    [commands] { commands->saveProject(commands->fileName()); });
    named(save, u"Menu_Save"_s)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    named(file->addAction(u"工程另存为..."_s, commands, &ProjectCommands::saveProjectAs), u"Menu_SaveAs"_s);
    named(file->addAction(u"工程名称..."_s, this, &MainWindow::editProjectName), u"Menu_ProjectName"_s);
    file->addSeparator();
    named(file->addAction(u"退出"_s, commands, &ProjectCommands::exitProgram), u"Menu_Exit"_s);
}

void MainWindow::buildViewMenu()
{
    QMenu *view = menuBar()->addMenu(u"查看(&V)"_s);
    named(view->addAction(u"折叠所有汇水分区"_s, this, [this] { zoneStack_->foldAll(true); }),
          u"Menu_FoldAll"_s);
    named(view->addAction(u"展开所有汇水分区"_s, this, [this] { zoneStack_->foldAll(false); }),
          u"Menu_UnfoldAll"_s);
    view->addSeparator();
    showPsiAction_ = named(view->addAction(u"显示流量径流系数ψ"_s), u"Menu_ShowLLJLXS"_s);
    showPsiAction_->setCheckable(true);
    // Set before the toggled signal is connected. At this point there is neither an options file
    // path nor a zone stack, and the slot below uses both.
    showPsiAction_->setChecked(true);
    // The item is hidden but still holds the setting: showPsi() reads its check mark, and the
    // options file loads and stores it.
    showPsiAction_->setVisible(false);
    QAction *hiddenSeparator = view->addSeparator();
    hiddenSeparator->setVisible(false);
    autoRelateAction_ = named(view->addAction(u"自动关联添加"_s), u"Menu_AutoRelateAddLid"_s);
    autoRelateAction_->setCheckable(true);
    autoRelateAction_->setChecked(true);
    connect(showPsiAction_, &QAction::toggled, this, [this](bool shown) {
        writeOptions();
        zoneStack_->setPsiColumnShown(shown);
    });
    connect(autoRelateAction_, &QAction::toggled, this, [this] { writeOptions(); });
}

void MainWindow::buildToolMenus()
{
    auto disabled = [](QAction *action) {
        action->setEnabled(false);
        return action;
    };
    QMenuBar *bar = menuBar();
    // The report commands fill the output menu when they attach themselves.
    QMenu *output = bar->addMenu(u"输出(&O)"_s);
    disabled(output->addAction(u"计算表格"_s));
    disabled(output->addAction(u"变量列表"_s));
    QMenu *calcBook = output->addMenu(u"计算书"_s);
    calcBook->setObjectName(u"PopupMenuCalcBook"_s);
    disabled(calcBook->addAction(u"浏览计算书模版..."_s));
    calcBook->addSeparator();
    disabled(calcBook->addAction(u"模板一[通用、多分区]"_s));
    disabled(calcBook->addAction(u"模板二[湖南长沙、单分区]"_s));
    disabled(calcBook->addAction(u"模板三[广东深圳、多分区]"_s));
    // QMenu collapses a separator at the end of a menu by default, so this one shows only once an
    // item follows it.
    calcBook->addSeparator();

    // Disabled placeholders: the help commands put their own actions in these places when they
    // attach (installHelpCommands), so the menus keep their order whatever attaches first.
    QMenu *tools = bar->addMenu(u"工具(&T)"_s);
    disabled(tools->addAction(u"渗透量计算"_s));
    tools->addSeparator();
    disabled(tools->addAction(u"各地海绵城市规范"_s));

    QMenu *help = bar->addMenu(u"帮助(&H)"_s);
    disabled(help->addAction(u"帮助"_s));
    disabled(help->addAction(u"检查更新..."_s));
    help->addSeparator();
    disabled(help->addAction(u"加Q群"_s));
    help->addSeparator();
    disabled(help->addAction(u"关于"_s));
}

QWidget *MainWindow::buildLeftPanel()
{
    auto *left = new QWidget(this);
    left->setObjectName(u"Panel_Left"_s);
    auto *layout = new QVBoxLayout(left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    regionPanel_ = new RegionPanel(left);
    zoneStack_ = new ZoneStack(this, left);
    layout->addWidget(regionPanel_);
    // The stretch of 1 gives the zone stack all the height the region panel does not need.
    layout->addWidget(zoneStack_, 1);

    connect(regionPanel_, &RegionPanel::recalculationWanted, this, &MainWindow::recalculate);
    // The results panel is created only after this function returns. The lambda reads the member
    // when the signal fires, so the signal must not come before then.
    connect(regionPanel_, &RegionPanel::locationCleared, this, [this] {
        resultsPanel_->setLocation(u"项目地区：---"_s);
        clearAllResults();
    });
    connect(regionPanel_, &RegionPanel::runoffConfigActivated, this, &MainWindow::runoffConfigChosen);
    connect(zoneStack_, &ZoneStack::addZoneRequested, this, &MainWindow::addZoneForUser);
    connect(zoneStack_, &ZoneStack::panelAdded, editCommands_, &EditCommands::attachZonePanel);
    return left;
}

// ---------------------------------------------------------------- options

void MainWindow::readOptions()
{
    const Options options = loadOptions(optionsFile_);
    // With the signals blocked, loading the options does not write them straight back, and the
    // second is not overwritten before it has been set. No panel exists yet; each one takes the
    // column state from showPsi() when its grids are set up.
    const QSignalBlocker a(showPsiAction_), b(autoRelateAction_);
    showPsiAction_->setChecked(options.showFlowCoefficient);
    autoRelateAction_->setChecked(options.autoRelateAddLid);
}

// Both options are written together from the menu's check marks, whichever was toggled. If saving
// fails the error is shown and the new choice still holds for this run of the program.
void MainWindow::writeOptions()
{
    Options options;
    options.showFlowCoefficient = showPsiAction_->isChecked();
    options.autoRelateAddLid = autoRelateAction_->isChecked();
    QString error;
    if (!saveOptions(optionsFile_, options, &error))
        MessageBox::error(this, error);
}

bool MainWindow::autoRelate() const
{
    return autoRelateAction_->isChecked();
}

bool MainWindow::showPsi() const
{
    return showPsiAction_->isChecked();
}

QString MainWindow::safeRateText() const
{
    return regionPanel_->safeRateText();
}

// Valid only once initProject() has created the session. The reference belongs to that session, so
// it must not be kept across a call that may replace it.
ProjectModel &MainWindow::project()
{
    return session_->model();
}

RegionSelection &MainWindow::regions()
{
    return session_->regions();
}

QString MainWindow::projectFileName() const
{
    return commands_->fileName();
}

void MainWindow::updateWindowTitle()
{
    const QString file = commands_->fileName();
    const QString name = file.isEmpty() ? u"未命名工程"_s : QFileInfo(file).fileName();
    // Qt shows "[*]" as an asterisk while the window is marked modified and hides it otherwise, so
    // the placeholder has to be in the title before setWindowModified() is called.
    setWindowTitle(name + u"[*] - "_s + ProductSettings::builtIn().productTitle);
    setWindowModified(history_->showsModified());
}

// ---------------------------------------------------------------- project initialisation

bool MainWindow::openDatabase()
{
    // The result only tells whether the shared database could be opened; initProject() hands that
    // database to the session afterwards. Whatever the cause, false makes the caller end the
    // program.
    const RainfallOpenResult result = openRainfallDatabase();
    if (result.ok())
        return true;
    // A copy that could not be written or a wrong data version end the program silently.
    if (result.code() == ErrorCode::Database)
        MessageBox::failure(this, result.error());
    return false;
}

// For files the program can do without: absence is passed over, while any other failure is shown.
// Nothing is returned, so the caller carries on in both cases.
void MainWindow::showUnlessMissing(const Status &status)
{
    if (!status.ok() && status.code() != ErrorCode::FileMissing)
        MessageBox::failure(this, status.error());
}

void MainWindow::editProjectName()
{
    // The name on the books' covers; empty: the project file's name.
    QString name = project().projectName;
    if (!NameInputDialog::getName(this, u"工程名称"_s, u"计算书封面上的工程名称（留空则用工程文件名）："_s, name))
        return;
    // Compared after trimming, so "Park " over a stored "Park" changes nothing and does not mark
    // the project modified. A name of blanks only becomes empty, which clears the stored name.
    if (name.trimmed() == project().projectName)
        return;
    project().projectName = name.trimmed();
    markModified();
}

// Serves both start-up and a return to a fresh project, for instance when another configuration is
// chosen with nothing modified. The session is created once and then emptied in place, so pointers
// into it stay good.
void MainWindow::initProject()
{
    programFolder_ = withTrailingSeparator(folders_.programFolder.isEmpty()
                                               ? locateProgramFolder(QCoreApplication::applicationDirPath())
                                               : folders_.programFolder);
    // The LID catalog stands for the whole set of program files: if it is absent, start-up stops
    // before the database is touched.
    if (!QFileInfo::exists(lidCatalogPath(programFolder_))) {
        MessageBox::error(this, u"没有发现配置文件，请把程序压缩包完整解压到一个文件夹。"_s);
        fail();
        return;
    }
    if (!openDatabase()) {
        fail();
        return;
    }
    // One session for the window's lifetime: the project, the regions and the configuration
    // list, as the command-line program keeps them.
    if (!session_ || session_->programFolder() != programFolder_) {
        // The panels read the project, so they go before the session they belong to is replaced.
        zoneStack_->removeAll();
        session_ = std::make_unique<ProjectSession>(programFolder_, &sharedRainfallDatabase());
        session_->setAutoRelateAddLid(autoRelate());
        session_->initProject();
        // The region and results panels hold pointers into the session, so they have to be given
        // new ones whenever a session is created.
        regionPanel_->setRegions(&session_->regions());
        regionPanel_->listRunoffConfigs(session_->runoffConfigs());
        resultsPanel_->setZones(&project().zones);
    }

    ProjectModel &model = project();
    zoneStack_->removeAll();
    model.zones.clearZones();
    // The site is a record of its own without a panel; clearing the zones does not empty it, so
    // its rows and results are cleared by hand.
    ZoneRecord &site = model.zones.site();
    site.runoffRows.clear();
    site.lidRows.clear();
    site.results.clear();
    site.name = siteName();
    resultsPanel_->refillSelector();
    model.projectName.clear();
    model.fileBaseName.clear();
    model.controlRateTable.clear();
    model.controlRateSource.clear();
    flowCoefficientRanges_.clear();
    rainfallCoefficientRanges_.clear();

    // A missing configuration keeps the catalog as it is; one that cannot be read is shown.
    showUnlessMissing(loadRunoffConfig(runoffConfigPath(programFolder_, regionPanel_->runoffConfigName()),
                                       model.runoffCatalog));
    model.runoffConfigName = regionPanel_->runoffConfigName();
    showUnlessMissing(loadLidCatalog(lidCatalogPath(programFolder_), model.lidCatalog));

    regionPanel_->reportFailure(regions().loadProvinces());
    regionPanel_->showFirstProvince();

    resultsPanel_->dashValues();
    regionPanel_->setSafeRateText(u"100"_s);

    // Needs the catalogs loaded above, since the new panel builds its menus and default surfaces
    // from them. This also refills the coefficient ranges cleared earlier.
    addZone();
    recalculate();
    // Every run marks the project modified, so the history is reset after the last one; otherwise
    // a fresh project would already ask to be saved.
    history_->reset();
    commands_->forgetFileName();
}

void MainWindow::adoptRunoffConfigs(const QStringList &names, int index)
{
    regionPanel_->replaceRunoffConfigs(names, index);
    // Done here because runoffConfigChosen() returns at once when the index is the one already
    // applied, even though the list of configurations is new.
    rebuildRunoffMenus();
    runoffConfigChosen(index);
}

// With unsaved changes only the catalog is exchanged and the entered data stays; without them the
// whole project starts afresh, which also forgets the file name. In the first case a missing or
// unreadable file leaves appliedConfigIndex_ as it was, so choosing the same entry again makes
// another attempt.
void MainWindow::runoffConfigChosen(int index)
{
    if (index == appliedConfigIndex_)
        return;
    session_->selectConfig(index);
    if (isModified()) {
        const QString path = runoffConfigPath(programFolder_, regionPanel_->runoffConfigName());
        if (!QFileInfo::exists(path)) {
            MessageBox::error(this, u"错误：没有发现对应的汇水面种类和径流系数配置文件！"_s);
            return;
        }
        const Status loaded = loadRunoffConfig(path, project().runoffCatalog);
        if (!loaded) {
            MessageBox::failure(this, loaded.error());
            return;
        }
        rebuildRunoffMenus();
        appliedConfigIndex_ = index;
        markModified();
        MessageBox::information(this, u"注意：已输入的数据不会改变！"_s);
    } else {
        initProject();
    }
    appliedConfigIndex_ = index;
}

// ---------------------------------------------------------------- opening and saving

bool MainWindow::openProjectFrom(const QString &path, QString *error)
{
    // The session reads the file and sets up the project; the window then shows it.
    const OpenResult opened = [&] {
        // The wait cursor lasts only as long as this lambda, so the message boxes below appear
        // with the normal one.
        const WaitCursor busy;
        return session_->openProject(path);
    }();
    if (!opened.ok()) {
        *error = opened.error == ProjectFileError::WrongSignature ? wrongProjectFormatMessage()
                                                                   : opened.message;
        // Nothing in the window has been changed yet, so the widgets still show what they showed
        // before.
        return false;
    }
    if (opened.upgraded)
        MessageBox::information(this, oldProjectFormatMessage());
    for (const Error &problem : opened.problems)
        MessageBox::failure(this, problem);

    const WaitCursor busy;   // a panel for every zone: seconds for hundreds of zones
    // Showing the region runs a calculation, which reads the target and the safety factor
    // from the widgets: keep the opened ones for the widgets first.
    const ProjectModel &model = project();
    // These must be copies, not references: syncModelFromWidgets() overwrites both model fields
    // during the run that showRegions() sets off.
    const QString targetRate = model.targetRateText;
    const QString safeRate = model.safeRateText;
    zoneStack_->removeAll();
    resultsPanel_->clearEntries();
    resultsPanel_->refillSelector();   // the site alone while the zones are being shown
    regionPanel_->showRegions();
    regionPanel_->setRunoffConfigIndex(int(session_->selectedConfigIndex()));
    // Changed only if the session really applied the configuration; otherwise choosing the entry
    // shown must still count as a change in runoffConfigChosen().
    if (opened.configApplied)
        appliedConfigIndex_ = int(session_->appliedConfigIndex());
    regionPanel_->setSafeRateText(safeRate);
    regionPanel_->selectTargetRate(targetRate);
    rebuildCoefficientRanges();
    zoneStack_->beginBulkChange();
    // Panels are appended in record order, which keeps panel z and record z the same zone; later
    // code relies on this when it copies grids by number.
    for (qsizetype z = 1; z <= model.zones.zoneCount(); ++z)
        showZone(zoneStack_->appendPanel(), z);
    zoneStack_->endBulkChange();
    resultsPanel_->refillSelector();
    recalculate();
    // Follows the run for the same reason as in initProject(): a project just opened counts as
    // unmodified.
    history_->reset();
    return true;
}

bool MainWindow::saveProjectTo(const QString &path, QString *error)
{
    recalculate();
    // The rows are the grids as they stand, also in zones after a cell the run rejected.
    ProjectModel &model = project();
    // A run that stops at zone 3 of 5 never copies the grids of zones 4 and 5, so without this
    // loop their older rows would be saved.
    for (qsizetype z = 1; z <= zoneCount(); ++z)
        zonePanel(z)->copyGridsInto(model.zones.record(z));
    // The run stored the selected names from regions(); the file gets the texts shown in the panel
    // instead.
    model.province = regionPanel_->provinceText();
    model.city = regionPanel_->cityText();
    model.runoffConfigName = regionPanel_->runoffConfigName();
    model.safeRateText = regionPanel_->safeRateText();
    // On failure the history is not marked as saved, so the changes still count as unsaved and
    // closing asks again.
    if (!session_->saveProject(path, error))
        return false;
    history_->markSaved();
    return true;
}

// ---------------------------------------------------------------- zones

void MainWindow::addZone()
{
    // The record comes first because the panel takes its key from it. The grids must be set up and
    // the runoff menu built before the default surfaces go in, and the run comes last, when the
    // panel is complete.
    ProjectModel &model = project();
    const qsizetype index = model.zones.addZone();
    model.zones.record(index).name = model.zones.key(index);
    ZonePanel *panel = zoneStack_->appendPanel();
    panel->setZoneKey(model.zones.key(index));
    resultsPanel_->refillSelector();
    panel->updateTitle();
    panel->setupGrids(showPsi());
    panel->rebuildRunoffMenu();
    panel->addDefaultSurfaces();
    rebuildCoefficientRanges();
    panel->buildLidMenu();
    recalculate();
}

void MainWindow::addZoneForUser()
{
    addZone();
    // A new zone is appended, so the highest number is the one just added. Scrolling and focus are
    // left out of addZone() because initProject() uses it too.
    ZonePanel *panel = zonePanel(zoneCount());
    zoneStack_->scrollToNewPanel(panel);
    panel->focusFirstAreaCell();
}

// Fills a panel from an existing record. Unlike addZone() it adds no default surfaces and starts
// no run itself, so opening 200 zones ends with one run for all of them instead of one after each.
void MainWindow::showZone(ZonePanel *panel, qsizetype index)
{
    const ZoneRecord &record = project().zones.record(index);
    panel->setZoneKey(project().zones.key(index));
    panel->updateTitle();
    panel->setupGrids(showPsi());
    panel->rebuildRunoffMenu();
    panel->buildLidMenu();
    panel->setRunoffRows(record.runoffRows);
    panel->setLidRows(record.lidRows);
}

void MainWindow::deleteZone(ZonePanel *zone)
{
    const qsizetype index = zoneIndexOf(zone);
    // Zone numbers start at 1, so anything lower is not a zone that can be deleted.
    if (index <= 0)
        return;
    // The entry, the record and the panel are all removed by the position looked up beforehand.
    // Afterwards later zones move up, zone 4 becoming zone 3, so an index must not be kept across
    // this call.
    resultsPanel_->removeEntry(index);
    project().zones.removeZone(index);
    // The deletion was asked for by the panel's own button or menu: it goes once that returns.
    zoneStack_->removePanel(zone);
    markModified();
}

// Counts panels, not records. The two differ while a project is being opened, when the records are
// complete and the panels are still being added.
qsizetype MainWindow::zoneCount() const
{
    return zoneStack_->count();
}

ZonePanel *MainWindow::zonePanel(qsizetype index) const
{
    return zoneStack_->panel(index);
}

qsizetype MainWindow::zoneIndexOf(const ZonePanel *zone) const
{
    return zoneStack_->indexOf(zone);
}

void MainWindow::refreshZoneNames()
{
    resultsPanel_->refreshNames();
    zoneStack_->refreshTitles();
}

void MainWindow::rebuildRunoffMenus()
{
    zoneStack_->rebuildRunoffMenus();
}

ZoneNameEditor *MainWindow::nameEditor()
{
    return zoneStack_->nameEditor();
}

void MainWindow::rebuildCoefficientRanges()
{
    const RunoffConfig config = parseRunoffConfig(project().runoffCatalog);
    const QStringList flow = splitLoose(keyValue(project().runoffCatalog, u"流量径流系数参考范围"_s));
    const QStringList rain = splitLoose(keyValue(project().runoffCatalog, u"雨量径流系数参考范围"_s));
    flowCoefficientRanges_.clear();
    rainfallCoefficientRanges_.clear();
    // The ranges are matched to the surface kinds by position: a kind "A" whose item in the flow
    // list is "0.8" gives the line "A=0.8". Reordering the kinds in a configuration means
    // reordering both range lists.
    for (qsizetype i = 0; i < config.kinds.size(); ++i) {
        flowCoefficientRanges_ << config.kinds.at(i) + u'=' + alignedItem(flow, i);
        rainfallCoefficientRanges_ << config.kinds.at(i) + u'=' + alignedItem(rain, i);
    }
}

// ---------------------------------------------------------------- calculation and results

void MainWindow::syncModelFromWidgets()
{
    // Data goes from widgets to model only, so a value set in the model alone is lost at the next
    // run unless its widget shows it too.
    project().controlRateTable = regions().controlRateTable();
    project().controlRateSource = regions().controlRateSource();
    project().targetRateText = regionPanel_->targetRateText();
    project().targetRainText = regionPanel_->targetRainText();
    project().safeRateText = regionPanel_->safeRateText();
    project().province = regions().selectedProvince();
    project().city = regions().selectedCity();
    project().runoffConfigName = regionPanel_->runoffConfigName();
}

void MainWindow::recalculate()
{
    // A request made while the history is restoring is dropped, not postponed.
    if (startupFailed_ || history_->isRestoring())
        return;
    // A run lets no event through (the balloon comes after it), so nothing can start a second
    // run inside the first. Should a change ever make that possible, the second run is done
    // after the first rather than lost.
    Q_ASSERT_X(!calculating_, "MainWindow::recalculate", "a run started inside a run");
    if (calculating_) {
        QMetaObject::invokeMethod(this, &MainWindow::recalculate, Qt::QueuedConnection);
        return;
    }
    calculating_ = true;
    ++runNumber_;
    markModified();
    syncModelFromWidgets();
    zoneStack_->clearInvalidMarks();

    // The callback brings a zone's grids into its record as the run gets to it. A record without a
    // panel, as when opening a project sets off a run before the panels exist, keeps the rows read
    // from the file.
    const RunOutcome outcome = drellow::runCalculation(project(), [this](qsizetype zone, ZoneRecord &record) {
        if (ZonePanel *panel = zonePanel(zone))
            panel->copyGridsInto(record);
    });

    // Storage volumes back into the grids of the zones the run reached.
    const qsizetype reached = outcome.stopped ? outcome.stopped->zone : zoneCount();
    for (qsizetype z = 1; z <= reached; ++z)
        if (ZonePanel *panel = zonePanel(z))
            panel->writeStorageVolumes(project().zones.record(z));

    lastInvalid_ = outcome.stopped;
    if (outcome.stopped) {
        // Scrolling to the cell needs the layout settled: done from the event loop, once this
        // run has returned, and only if no later run has replaced this one's verdict.
        QMetaObject::invokeMethod(this, [this, cell = *outcome.stopped, run = runNumber_] {
            if (run == runNumber_)
                showInvalidCell(cell);
        }, Qt::QueuedConnection);
    } else {
        balloon_->hideHint();
        resultsPanel_->setLocation(formatMessage(u"项目地区：%s-%s", {project().province, project().city}));
    }
    resultsPanel_->showSelectedResults();
    // Cleared before the signal goes out, so a receiver may start another run without tripping the
    // check at the top.
    calculating_ = false;
    emit recalculated();
}

void MainWindow::showInvalidCell(const InvalidCell &cell)
{
    ZonePanel *panel = zonePanel(cell.zone);
    if (!panel)
        return;
    QTableWidget *grid = panel->grid(cell.table);
    // The calculation counts rows from 1 and the grid from 0, so row 1 of the message is grid row
    // 0; the column is used as it stands.
    const int row = cell.row - 1;
    if (panel->isFolded())
        panel->setFolded(false);
    // An unfolded panel gets its size from the layouts: settle them before scrolling to it.
    zoneStack_->settleLayout();
    zoneStack_->ensureVisible(grid);
    panel->selectInvalidCell(cell.table, row, cell.column);
    // Measured only after unfolding, layout and scrolling, each of which can move the cell. Moving
    // the top left corner to screen coordinates keeps the cell's size.
    QRect rect = grid->visualRect(grid->model()->index(row, cell.column));
    rect.moveTopLeft(grid->viewport()->mapToGlobal(rect.topLeft()));
    balloon_->showHint(rect, cell.message, 5000);
}

void MainWindow::clearAllResults()
{
    // Starts at 0, unlike the zone loops that start at 1, so the record before the first zone is
    // cleared as well.
    for (qsizetype i = 0; i < project().zones.count(); ++i)
        project().zones.record(i).results.clear();
    resultsPanel_->showSelectedResults();
}

// ---------------------------------------------------------------- events

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Unsaved edits are asked about as 新建工程 asks; 取消 (or a failed save) keeps the window.
    if (!startupFailed_ && !commands_->askToSaveChanges()) {
        event->ignore();
        return;
    }
    balloon_->hideHint();
    zoneStack_->hideNameEditor();
    progress_->close();
    // The geometry is taken while the zone panels still exist. A failure to save it is shown but
    // does not keep the window open.
    if (!startupFailed_) {
        QString error;
        if (!saveWindowGeometry(optionsFile_, currentWindowGeometry(this, splitter_, *zoneStack_), &error))
            MessageBox::error(this, error);
    }
    QMainWindow::closeEvent(event);
}

} // namespace drellow::ui
