#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/pipelist.h"
#include "core/result_captions.h"
#include "core/textfile.h"
#include "data/lid_catalog.h"
#include "data/rainfall_database.h"
#include "data/runoff_catalog.h"
#include "ui/BalloonHint.h"
#include "ui/FileDialog.h"
#include "ui/ReportCommands.h"
#include "ui/ZonePanel.h"
#include "ui/ZoneNameEditor.h"
#include "ui/ProgressDialog.h"
#include "ui/GridCells.h"
#include "ui/MessageBox.h"
#include "ui/RegionComboBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
constexpr int SettingsBarHeight = 44;
constexpr int ControlRateRowHeight = 24;
const QString ProjectFilter = u"文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"_s;

QString withTrailingSeparator(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder;
}

QPushButton *outputButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(62, 25);
    button->setAutoDefault(false);
    return button;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFixedHeight(16);
    return label;
}

QWidget *labelled(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(captionLabel(caption, box));
    layout->addWidget(field);
    return box;
}
} // namespace

MainWindow::MainWindow(const StartupFolders &folders, QWidget *parent)
    : QMainWindow(parent), folders_(folders)
{
    setObjectName(u"FormDrellow"_s);
    setWindowTitle(u"Drellow 海绵城市设计计算"_s);
    QFont font = QApplication::font();
    font.setFamilies({u"SimSun"_s, u"宋体"_s, u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s});
    font.setPointSize(9);
    setFont(font);

    progress_ = std::make_unique<ProgressController>(this);
    BalloonHint1 = new BalloonHint(this);

    buildMenus();
    Splitter_Main = new QSplitter(Qt::Horizontal, this);
    Splitter_Main->setObjectName(u"Splitter_Main"_s);
    Splitter_Main->setChildrenCollapsible(false);
    Splitter_Main->addWidget(buildLeftPanel());
    Splitter_Main->addWidget(buildRightPanel());
    Splitter_Main->setStretchFactor(0, 1);
    Splitter_Main->setStretchFactor(1, 0);
    setCentralWidget(Splitter_Main);
    resize(854, 586 + menuBar()->sizeHint().height());
    Splitter_Main->setSizes({854 - 250 - Splitter_Main->handleWidth(), 250});
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Start-up, in order: the vocabulary, the user folder and options, the results grid, the
    // project.
    (void)variableNames();
    appliedConfigIndex_ = 0;
    const QString userFolder =
        folders_.userFolder.isEmpty() ? userFolderPath() : withTrailingSeparator(folders_.userFolder);
    ensureUserFolder(userFolder);
    optionsFile_ = optionsFilePath(userFolder);
    readOptions();
    initResultGrid();
    initProject();
    // The report commands connect themselves to the menu items and buttons they serve.
    installReportCommands(this);
}

MainWindow::~MainWindow()
{
    // Panels read the project while they go; let them go first.
    for (ZonePanel *panel : panels_)
        delete panel;
    panels_.clear();
}

void MainWindow::fail()
{
    startupFailed_ = true;
    // Ends the event loop if one runs; main() also checks startupFailed() before running one.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- layout

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    auto disabled = [](QAction *action) {
        action->setEnabled(false);
        return action;
    };

    QMenu *file = bar->addMenu(u"文件(&F)"_s);
    Menu_New = file->addAction(u"新建工程"_s, this, &MainWindow::newProject);
    Menu_Open = file->addAction(u"打开工程..."_s, this, &MainWindow::openProject);
    Menu_Save = file->addAction(u"保存工程"_s, this, [this] { saveProject(projectFileName_); });
    Menu_Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Menu_SaveAs = file->addAction(u"工程另存为..."_s, this, [this] { saveProject(QString()); });
    file->addSeparator();
    Menu_Exit = file->addAction(u"退出"_s, this, &MainWindow::exitProgram);

    QMenu *view = bar->addMenu(u"查看(&V)"_s);
    Menu_FoldAll = view->addAction(u"折叠所有汇水分区"_s, this, [this] { foldAllZones(true); });
    Menu_UnfoldAll = view->addAction(u"展开所有汇水分区"_s, this, [this] { foldAllZones(false); });
    view->addSeparator();
    Menu_ShowLLJLXS = view->addAction(u"显示流量径流系数ψ"_s);
    Menu_ShowLLJLXS->setCheckable(true);
    Menu_ShowLLJLXS->setChecked(true);
    Menu_ShowLLJLXS->setVisible(false);
    QAction *hiddenSeparator = view->addSeparator();
    hiddenSeparator->setVisible(false);
    Menu_AutoRelateAddLid = view->addAction(u"自动关联添加"_s);
    Menu_AutoRelateAddLid->setCheckable(true);
    Menu_AutoRelateAddLid->setChecked(true);
    connect(Menu_ShowLLJLXS, &QAction::toggled, this, [this](bool shown) {
        writeOptions();
        for (ZonePanel *panel : panels_)
            panel->setPsiColumnShown(shown);
    });
    connect(Menu_AutoRelateAddLid, &QAction::toggled, this, [this] { writeOptions(); });

    // Output, tools and help stand in the menu; their commands arrive with later work.
    QMenu *output = bar->addMenu(u"输出(&O)"_s);
    disabled(output->addAction(u"计算表格"_s));
    disabled(output->addAction(u"变量列表"_s));
    PopupMenuCalcBook = output->addMenu(u"计算书"_s);
    PopupMenuCalcBook->setObjectName(u"PopupMenuCalcBook"_s);
    disabled(PopupMenuCalcBook->addAction(u"浏览计算书模版..."_s));
    PopupMenuCalcBook->addSeparator();
    disabled(PopupMenuCalcBook->addAction(u"模板一[通用、多分区]"_s));
    disabled(PopupMenuCalcBook->addAction(u"模板二[湖南长沙、单分区]"_s));
    disabled(PopupMenuCalcBook->addAction(u"模板三[广东深圳、多分区]"_s));
    PopupMenuCalcBook->addSeparator();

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
    Panel_Left = new QWidget(this);
    Panel_Left->setObjectName(u"Panel_Left"_s);
    auto *layout = new QVBoxLayout(Panel_Left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Settings area: the bar of boxes and buttons above the control-rate table.
    Panel_LeftTop = new QWidget(Panel_Left);
    Panel_LeftTop->setObjectName(u"Panel_LeftTop"_s);
    auto *topLayout = new QVBoxLayout(Panel_LeftTop);
    topLayout->setContentsMargins(3, 3, 3, 3);
    topLayout->setSpacing(3);
    Panel_LeftTopTop = new QWidget(Panel_LeftTop);
    Panel_LeftTopTop->setObjectName(u"Panel_LeftTopTop"_s);
    Panel_LeftTopTop->setFixedHeight(SettingsBarHeight);
    auto *bar = new QHBoxLayout(Panel_LeftTopTop);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);

    ComboBox_Province = new RegionComboBox(Panel_LeftTopTop);
    ComboBox_Province->setObjectName(u"ComboBox_Province"_s);
    ComboBox_Province->setMinimumWidth(100);
    ComboBox_City = new RegionComboBox(Panel_LeftTopTop);
    ComboBox_City->setObjectName(u"ComboBox_City"_s);
    ComboBox_City->setMinimumWidth(100);
    ComboBox_RunoffRateDefine = new QComboBox(Panel_LeftTopTop);
    ComboBox_RunoffRateDefine->setObjectName(u"ComboBox_RunoffRateDefine"_s);
    ComboBox_RunoffRateDefine->setMinimumWidth(110);
    Edit_SafeRate = new QLineEdit(u"100"_s, Panel_LeftTopTop);
    Edit_SafeRate->setObjectName(u"Edit_SafeRate"_s);
    Edit_SafeRate->setToolTip(u"所有的LID设施的蓄水容积将会乘以这个安全系数"_s);
    Edit_SafeRate->setFixedWidth(70);
    bar->addWidget(labelled(u"省/直辖市"_s, ComboBox_Province, Panel_LeftTopTop));
    bar->addWidget(labelled(u"市/地"_s, ComboBox_City, Panel_LeftTopTop));
    bar->addWidget(labelled(u"径流系数配置文件"_s, ComboBox_RunoffRateDefine, Panel_LeftTopTop));
    bar->addWidget(labelled(u"安全系数(%)"_s, Edit_SafeRate, Panel_LeftTopTop));
    Button_showFlowChart = new QPushButton(u"显示控制率曲线"_s, Panel_LeftTopTop);
    Button_showFlowChart->setObjectName(u"Button_showFlowChart"_s);
    Button_showFlowChart->setEnabled(false);
    Button_ShowCustomControlRateFrom = new QPushButton(u"自定义控制率"_s, Panel_LeftTopTop);
    Button_ShowCustomControlRateFrom->setObjectName(u"Button_ShowCustomControlRateFrom"_s);
    Button_ShowCustomControlRateFrom->setEnabled(false);
    bar->addWidget(Button_showFlowChart, 0, Qt::AlignBottom);
    bar->addWidget(Button_ShowCustomControlRateFrom, 0, Qt::AlignBottom);
    bar->addStretch(1);
    topLayout->addWidget(Panel_LeftTopTop);

    StringGrid_ControlRate = new QTableWidget(2, 1, Panel_LeftTop);
    StringGrid_ControlRate->setObjectName(u"StringGrid_ControlRate"_s);
    StringGrid_ControlRate->horizontalHeader()->setVisible(false);
    // Columns are as narrow as their widths say, below the style's minimum when need be.
    StringGrid_ControlRate->horizontalHeader()->setMinimumSectionSize(1);
    StringGrid_ControlRate->verticalHeader()->setVisible(false);
    StringGrid_ControlRate->verticalHeader()->setDefaultSectionSize(ControlRateRowHeight);
    StringGrid_ControlRate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_ControlRate->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid_ControlRate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid_ControlRate->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid_ControlRate->viewport()->installEventFilter(this);
    StringGrid_ControlRate->installEventFilter(this);
    connect(StringGrid_ControlRate, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int previousColumn) {
                // The header column is fixed: it never becomes the target.
                if (column == 0 && StringGrid_ControlRate->columnCount() > 1) {
                    const QSignalBlocker blocker(StringGrid_ControlRate);
                    StringGrid_ControlRate->setCurrentCell(
                        row < 0 ? 1 : row, previousColumn > 0 ? previousColumn : controlRateColumn_);
                    return;
                }
                if (column > 0)
                    controlRateColumn_ = column;
            });
    topLayout->addWidget(StringGrid_ControlRate, 1);
    layout->addWidget(Panel_LeftTop);

    // Zone bar.
    Panel_ClientBottom = new QWidget(Panel_Left);
    Panel_ClientBottom->setObjectName(u"Panel_ClientBottom"_s);
    Panel_ClientBottom->setFixedHeight(30);
    auto *zoneBar = new QHBoxLayout(Panel_ClientBottom);
    zoneBar->setContentsMargins(6, 2, 6, 2);
    auto *zonesLabel = new QLabel(u"汇水分区"_s, Panel_ClientBottom);
    QFont bold = zonesLabel->font();
    bold.setBold(true);
    zonesLabel->setFont(bold);
    Button_AddNewCalcArea = new QPushButton(u"添加新汇水分区"_s, Panel_ClientBottom);
    Button_AddNewCalcArea->setObjectName(u"Button_AddNewCalcArea"_s);
    Button_AddNewCalcArea->setAutoDefault(false);
    zoneBar->addWidget(zonesLabel);
    zoneBar->addStretch(1);
    zoneBar->addWidget(Button_AddNewCalcArea);
    layout->addWidget(Panel_ClientBottom);

    // Zone area.
    ScrollBox1 = new QScrollArea(Panel_Left);
    ScrollBox1->setObjectName(u"ScrollBox1"_s);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *zones = new QWidget(ScrollBox1);
    zones->setObjectName(u"ScrollBox1Contents"_s);
    zoneLayout_ = new QVBoxLayout(zones);
    zoneLayout_->setContentsMargins(0, 0, 0, 0);
    zoneLayout_->setSpacing(0);
    zoneLayout_->addStretch(1);
    ScrollBox1->setWidget(zones);
    layout->addWidget(ScrollBox1, 1);

    Panel_Left->installEventFilter(this);

    connect(Button_AddNewCalcArea, &QPushButton::clicked, this, &MainWindow::addZone);
    connect(ComboBox_Province->lineEdit(), &QLineEdit::textEdited, this,
            &MainWindow::provinceEdited);
    connect(ComboBox_Province, &QComboBox::activated, this, &MainWindow::provinceEdited);
    connect(ComboBox_Province, &RegionComboBox::dropDown, this, &MainWindow::refillProvinceList);
    connect(ComboBox_City->lineEdit(), &QLineEdit::textEdited, this, &MainWindow::cityEdited);
    connect(ComboBox_City, &QComboBox::activated, this, &MainWindow::cityEdited);
    connect(ComboBox_City, &RegionComboBox::dropDown, this, &MainWindow::refillCityList);
    connect(ComboBox_RunoffRateDefine, &QComboBox::currentIndexChanged, this,
            &MainWindow::runoffConfigChosen);
    connect(Edit_SafeRate, &QLineEdit::textChanged, this, &MainWindow::safeRateEdited);
    return Panel_Left;
}

QWidget *MainWindow::buildRightPanel()
{
    Panel_Right = new QWidget(this);
    Panel_Right->setObjectName(u"Panel_Right"_s);
    Panel_Right->setMinimumWidth(180);
    auto *layout = new QVBoxLayout(Panel_Right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QWidget(Panel_Right);
    top->setFixedHeight(51);
    auto *topLayout = new QGridLayout(top);
    topLayout->setContentsMargins(4, 3, 4, 3);
    topLayout->setVerticalSpacing(2);
    Combobox_Result = new QComboBox(top);
    Combobox_Result->setObjectName(u"Combobox_Result"_s);
    Label_Location = new QLabel(u"项目地区："_s, top);
    Label_Location->setObjectName(u"Label_Location"_s);
    topLayout->addWidget(new QLabel(u"计算结果："_s, top), 0, 0);
    topLayout->addWidget(Combobox_Result, 0, 1);
    topLayout->addWidget(Label_Location, 1, 0, 1, 2);
    topLayout->setColumnStretch(1, 1);
    layout->addWidget(top);

    StringGrid_Result = new QTableWidget(Panel_Right);
    StringGrid_Result->setObjectName(u"StringGrid_Result"_s);
    StringGrid_Result->setToolTip(u"双击复制"_s);
    StringGrid_Result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_Result->verticalHeader()->setVisible(false);
    StringGrid_Result->verticalHeader()->setDefaultSectionSize(24);
    StringGrid_Result->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(StringGrid_Result, 1);
    connect(StringGrid_Result, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        QApplication::clipboard()->setText(cellText(StringGrid_Result, row, column));
    });

    auto *bottom = new QWidget(Panel_Right);
    bottom->setFixedHeight(49);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(2, 0, 2, 0);
    bottomLayout->setSpacing(0);
    Button_CheckUpdate = outputButton(u"Button_CheckUpdate"_s, u"检查更新"_s, bottom);
    Button_GenTables = outputButton(u"Button_GenTables"_s, u"计算表格"_s, bottom);
    Button_Save = outputButton(u"Button_Save"_s, u"保存工程"_s, bottom);
    Button_GenCalcBook = outputButton(u"Button_GenCalcBook"_s, u"计算书"_s, bottom);
    Button_CheckUpdate->setEnabled(false);
    Button_GenTables->setEnabled(false);
    Button_GenCalcBook->setEnabled(false);
    for (QPushButton *b : {Button_CheckUpdate, Button_GenTables, Button_Save, Button_GenCalcBook})
        bottomLayout->addWidget(b);
    layout->addWidget(bottom);
    connect(Button_Save, &QPushButton::clicked, this, [this] { saveProject(projectFileName_); });
    connect(Combobox_Result, &QComboBox::currentIndexChanged, this, &MainWindow::showSelectedResults);
    return Panel_Right;
}

void MainWindow::initResultGrid()
{
    const QStringList &captions = resultGridCaptions();
    StringGrid_Result->setColumnCount(2);
    StringGrid_Result->setRowCount(int(captions.size()));
    StringGrid_Result->setHorizontalHeaderLabels({resultGridNameHeader(), resultGridValueHeader()});
    StringGrid_Result->setColumnWidth(0, 168);
    StringGrid_Result->setColumnWidth(1, 68);
    for (int r = 0; r < captions.size(); ++r) {
        setCellText(StringGrid_Result, r, 0, captions.at(r));
        setCellText(StringGrid_Result, r, 1, QString());
    }
}

// ---------------------------------------------------------------- options

void MainWindow::readOptions()
{
    const Options options = loadOptions(optionsFile_);
    const QSignalBlocker a(Menu_ShowLLJLXS), b(Menu_AutoRelateAddLid);
    Menu_ShowLLJLXS->setChecked(options.showFlowCoefficient);
    Menu_AutoRelateAddLid->setChecked(options.autoRelateAddLid);
}

void MainWindow::writeOptions()
{
    Options options;
    options.showFlowCoefficient = Menu_ShowLLJLXS->isChecked();
    options.autoRelateAddLid = Menu_AutoRelateAddLid->isChecked();
    QString error;
    if (!saveOptions(optionsFile_, options, &error))
        MessageBox::error(this, error);
}

bool MainWindow::autoRelate() const
{
    return Menu_AutoRelateAddLid->isChecked();
}

bool MainWindow::showPsi() const
{
    return Menu_ShowLLJLXS->isChecked();
}

QString MainWindow::safeRateText() const
{
    return Edit_SafeRate->text();
}

// ---------------------------------------------------------------- project initialisation

void MainWindow::fillRunoffConfigBox()
{
    if (ComboBox_RunoffRateDefine->count() > 0)
        return;
    const QSignalBlocker blocker(ComboBox_RunoffRateDefine);
    ComboBox_RunoffRateDefine->addItems(listRunoffConfigs(programFolder_));
    ComboBox_RunoffRateDefine->setCurrentIndex(0);
}

bool MainWindow::openDatabase()
{
    const RainfallOpenResult result = openRainfallDatabase();
    if (result.ok())
        return true;
    if (result.status == RainfallOpenStatus::OpenFailed)
        MessageBox::error(this, result.message);
    return false;
}

void MainWindow::initProject()
{
    programFolder_ = withTrailingSeparator(folders_.programFolder.isEmpty()
                                              ? QCoreApplication::applicationDirPath()
                                              : folders_.programFolder);
    if (!QFileInfo::exists(lidCatalogPath(programFolder_))) {
        MessageBox::error(this, u"没有发现配置文件，请把程序压缩包完整解压到一个文件夹。"_s);
        fail();
        return;
    }

    removeAllZones();
    project_.zones.clearZones();
    ZoneRecord &site = project_.zones.site();
    site.runoffRows.clear();
    site.lidRows.clear();
    site.results.clear();
    site.name = siteName();
    refillResultSelector();
    project_.controlRateTable.clear();
    flowCoefficientRanges_.clear();
    rainfallCoefficientRanges_.clear();

    fillRunoffConfigBox();
    loadRunoffConfig(runoffConfigPath(programFolder_, ComboBox_RunoffRateDefine->currentText()),
                     project_.runoffCatalog);
    project_.runoffConfigName = ComboBox_RunoffRateDefine->currentText();
    loadLidCatalog(lidCatalogPath(programFolder_), project_.lidCatalog);

    if (!openDatabase()) {
        fail();
        return;
    }

    // Regions: the first province alone in its box, chosen, which brings its first city.
    if (!regions_ || regions_->programFolder() != programFolder_)
        regions_ = std::make_unique<RegionSelection>(&sharedRainfallDatabase(), programFolder_);
    QString error;
    if (!regions_->loadProvinces(&error) && !error.isEmpty())
        MessageBox::error(this, error);
    ComboBox_Province->replaceItems(regions_->provinces().isEmpty()
                                        ? QStringList()
                                        : QStringList{regions_->provinces().name(0)});
    ComboBox_City->replaceItems({});
    {
        const QSignalBlocker blocker(ComboBox_Province);
        ComboBox_Province->setCurrentIndex(ComboBox_Province->count() > 0 ? 0 : -1);
    }
    provinceEdited();

    for (int r = 2; r < StringGrid_Result->rowCount(); ++r)
        setCellText(StringGrid_Result, r, 1, u"-"_s);
    Edit_SafeRate->setText(u"100"_s);

    addZone();
    recalculate();
    modified_ = false;
    projectFileName_.clear();
}

// ---------------------------------------------------------------- zones

void MainWindow::addZone()
{
    auto *panel = new ZonePanel(this, ScrollBox1->widget());
    const qsizetype index = project_.zones.addZone();
    project_.zones.record(index).name = project_.zones.key(index);
    panels_.push_back(panel);
    refillResultSelector();
    zoneLayout_->insertWidget(zoneLayout_->count() - 1, panel);
    panel->updateTitle();
    panel->setupGrids(showPsi());
    panel->rebuildRunoffMenu();
    panel->addDefaultSurfaces();
    rebuildCoefficientRanges();
    panel->buildLidMenu();
    recalculate();
    ScrollBox1->widget()->adjustSize();
    ScrollBox1->ensureWidgetVisible(panel, 0, 0);
}

void MainWindow::deleteZone(ZonePanel *zone)
{
    const qsizetype index = zoneIndexOf(zone);
    if (index <= 0)
        return;
    if (Combobox_Result->currentIndex() == index) {
        Combobox_Result->setCurrentIndex(0);
        showSelectedResults();
    }
    project_.zones.removeZone(index);
    panels_.erase(panels_.begin() + (index - 1));
    {
        const QSignalBlocker blocker(Combobox_Result);
        Combobox_Result->removeItem(int(index));
    }
    zoneLayout_->removeWidget(zone);
    zone->hide();
    // The deletion was asked for by the panel's own button or menu: it goes once that returns.
    zone->deleteLater();
}

void MainWindow::removeAllZones()
{
    for (ZonePanel *panel : panels_) {
        zoneLayout_->removeWidget(panel);
        panel->hide();
        panel->deleteLater();
    }
    panels_.clear();
    const QSignalBlocker blocker(Combobox_Result);
    Combobox_Result->clear();
}

qsizetype MainWindow::zoneIndexOf(const ZonePanel *zone) const
{
    for (size_t i = 0; i < panels_.size(); ++i)
        if (panels_[i] == zone)
            return qsizetype(i) + 1;
    return -1;
}

ZonePanel *MainWindow::zonePanel(qsizetype index) const
{
    return index >= 1 && index <= qsizetype(panels_.size()) ? panels_[size_t(index - 1)] : nullptr;
}

void MainWindow::refillResultSelector()
{
    const QSignalBlocker blocker(Combobox_Result);
    const int selected = Combobox_Result->currentIndex();
    Combobox_Result->clear();
    for (qsizetype i = 0; i < project_.zones.count(); ++i)
        Combobox_Result->addItem(project_.zones.record(i).name);
    Combobox_Result->setCurrentIndex(selected < 0 || selected >= Combobox_Result->count() ? 0 : selected);
}

void MainWindow::refreshZoneNames()
{
    const QSignalBlocker blocker(Combobox_Result);
    for (qsizetype i = 1; i < project_.zones.count() && i < Combobox_Result->count(); ++i)
        Combobox_Result->setItemText(int(i), project_.zones.record(i).name);
    for (ZonePanel *panel : panels_)
        panel->updateTitle();
}

void MainWindow::foldAllZones(bool fold)
{
    for (ZonePanel *panel : panels_) {
        panel->setFolded(fold);
        if (panel->layout())
            panel->layout()->activate();
    }
}

void MainWindow::rebuildRunoffMenus()
{
    for (ZonePanel *panel : panels_)
        panel->rebuildRunoffMenu();
}

void MainWindow::rebuildCoefficientRanges()
{
    const RunoffConfig config = parseRunoffConfig(project_.runoffCatalog);
    const QStringList flow = splitLoose(keyValue(project_.runoffCatalog, u"流量径流系数参考范围"_s));
    const QStringList rain = splitLoose(keyValue(project_.runoffCatalog, u"雨量径流系数参考范围"_s));
    flowCoefficientRanges_.clear();
    rainfallCoefficientRanges_.clear();
    for (qsizetype i = 0; i < config.kinds.size(); ++i) {
        flowCoefficientRanges_ << config.kinds.at(i) + u'=' + alignedItem(flow, i);
        rainfallCoefficientRanges_ << config.kinds.at(i) + u'=' + alignedItem(rain, i);
    }
}

ZoneNameEditor *MainWindow::nameEditor()
{
    if (!nameEditor_)
        nameEditor_ = new ZoneNameEditor(this);
    return nameEditor_;
}

// ---------------------------------------------------------------- calculation and results

void MainWindow::syncModelFromWidgets()
{
    project_.controlRateTable = regions_ ? regions_->controlRateTable() : QStringList();
    const int column = StringGrid_ControlRate->currentColumn() > 0
                           ? StringGrid_ControlRate->currentColumn()
                           : controlRateColumn_;
    project_.targetRateText = cellText(StringGrid_ControlRate, 0, column);
    project_.targetRainText = cellText(StringGrid_ControlRate, 1, column);
    project_.safeRateText = Edit_SafeRate->text();
    project_.province = regions_ ? regions_->selectedProvince() : QString();
    project_.city = regions_ ? regions_->selectedCity() : QString();
    project_.runoffConfigName = ComboBox_RunoffRateDefine->currentText();
}

void MainWindow::recalculate()
{
    // The only events a run lets through come from showing an invalid cell; a second run
    // started from one of them would find the first half done.
    if (calculating_ || startupFailed_)
        return;
    calculating_ = true;
    modified_ = true;
    syncModelFromWidgets();
    for (ZonePanel *panel : panels_)
        panel->clearInvalidMark();

    const RunOutcome outcome = drellow::runCalculation(project_, [this](qsizetype zone, ZoneRecord &record) {
        if (ZonePanel *panel = zonePanel(zone))
            panel->copyGridsInto(record);
    });

    // Storage volumes back into the grids of the zones the run reached.
    const qsizetype reached = outcome.stopped ? outcome.stopped->zone : qsizetype(panels_.size());
    for (qsizetype z = 1; z <= reached; ++z)
        if (ZonePanel *panel = zonePanel(z))
            panel->writeStorageVolumes(project_.zones.record(z));

    lastInvalid_ = outcome.stopped;
    if (outcome.stopped) {
        showInvalidCell(*outcome.stopped);
    } else {
        BalloonHint1->hideHint();
        Label_Location->setText(formatMessage(
            u"项目地区：%s-%s", {project_.province, project_.city}));
    }
    showSelectedResults();
    calculating_ = false;
}

void MainWindow::showInvalidCell(const InvalidCell &cell)
{
    ZonePanel *panel = zonePanel(cell.zone);
    if (!panel)
        return;
    QTableWidget *grid = panel->grid(cell.table);
    const int row = cell.row - 1;
    if (panel->isFolded())
        panel->setFolded(false);
    ScrollBox1->ensureWidgetVisible(grid, 0, 0);
    QApplication::processEvents();
    {
        // Selecting the cell must neither open its editor nor take the keyboard from the cell
        // the user is typing in.
        const QSignalBlocker blocker(grid);
        const auto triggers = grid->editTriggers();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setCurrentCell(row, cell.column);
        grid->setEditTriggers(triggers);
    }
    panel->markInvalidCell(cell.table, row, cell.column);
    QRect rect = grid->visualRect(grid->model()->index(row, cell.column));
    rect.moveTopLeft(grid->viewport()->mapToGlobal(rect.topLeft()));
    BalloonHint1->showHint(rect, cell.message, 5000);
}

void MainWindow::showSelectedResults()
{
    const int selected = Combobox_Result->currentIndex();
    const ZoneRecord &record = selected <= 0 || selected >= project_.zones.count()
                                  ? project_.zones.site()
                                  : project_.zones.record(selected);
    const QStringList &captions = resultGridCaptions();
    for (int r = 0; r < captions.size() && r < StringGrid_Result->rowCount(); ++r) {
        const QString value = keyValue(record.results, captions.at(r));
        setCellText(StringGrid_Result, r, 1, trimText(value).isEmpty() ? u"-"_s : value);
    }
}

void MainWindow::clearAllResults()
{
    for (qsizetype i = 0; i < project_.zones.count(); ++i)
        project_.zones.record(i).results.clear();
    showSelectedResults();
}

void MainWindow::safeRateEdited()
{
    if (isNumber(Edit_SafeRate->text())) {
        recalculate();
        return;
    }
    MessageBox::error(this, u"错误：输入有误，请检查~"_s);
    Edit_SafeRate->setFocus();
}

// ---------------------------------------------------------------- regions and control rates

void MainWindow::filterRegionBox(RegionComboBox *box, const RegionList &list)
{
    const QString typed = box->currentText();
    const int caret = int(typed.size());
    box->replaceItems(list.filterNames(typed));
    {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(-1);
        box->setEditText(typed);
    }
    box->lineEdit()->setCursorPosition(caret);
    box->lineEdit()->deselect();
    // The list opens under the box without taking the keyboard from the typing.
    auto *completer = box->findChild<QCompleter *>(u"RegionCompleter"_s);
    if (!completer) {
        completer = new QCompleter(new QStringListModel(box), box);
        completer->setObjectName(u"RegionCompleter"_s);
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        completer->setWidget(box->lineEdit());
        connect(completer, qOverload<const QString &>(&QCompleter::activated), this,
                [this, box](const QString &name) {
                    const int index = box->findText(name);
                    if (index < 0)
                        return;
                    box->setCurrentIndex(index);
                    emit box->activated(index);
                });
    }
    auto *model = static_cast<QStringListModel *>(completer->model());
    model->setStringList(list.filterNames(typed));
    if (model->rowCount() > 0 && box->isVisible())
        completer->complete();
    box->lineEdit()->unsetCursor();
}

void MainWindow::provinceEdited()
{
    if (!regions_)
        return;
    regions_->clearSelection();
    if (!ComboBox_Province->hasChosenItem()) {
        filterRegionBox(ComboBox_Province, regions_->provinces());
        return;
    }
    regions_->chooseProvince(trimText(ComboBox_Province->currentText()));
    ComboBox_City->replaceItems(regions_->cities().names());
    {
        const QSignalBlocker blocker(ComboBox_City);
        ComboBox_City->setCurrentIndex(ComboBox_City->count() > 0 ? 0 : -1);
    }
    cityEdited();
}

void MainWindow::cityEdited()
{
    if (!regions_)
        return;
    if (!ComboBox_City->hasChosenItem()) {
        filterRegionBox(ComboBox_City, regions_->cities());
        // Typing leaves the table as it is; a table still there is shown and used again.
        if (trimText(ComboBox_City->currentText()).isEmpty() || regions_->controlRateTable().isEmpty())
            return;
        afterControlRateLoaded();
        return;
    }
    const QString province =
        ComboBox_Province->hasChosenItem() ? trimText(ComboBox_Province->currentText()) : QString();
    if (!regions_->chooseCity(province, trimText(ComboBox_City->currentText())))
        return;
    afterControlRateLoaded();
}

void MainWindow::afterControlRateLoaded()
{
    fillControlRateGrid();
    if (regions_->hasLocation()) {
        recalculate();
        return;
    }
    Label_Location->setText(u"项目地区：---"_s);
    clearAllResults();
}

void MainWindow::fillControlRateGrid()
{
    const ControlRateGridTexts texts = controlRateGridTexts(regions_->controlRateTable());
    QTableWidget *grid = StringGrid_ControlRate;
    const QSignalBlocker blocker(grid);
    grid->clear();
    grid->setRowCount(2);
    grid->setColumnCount(int(texts.rates.size()) + 1);
    const QColor fixed = grid->palette().color(QPalette::Button);
    auto header = [&](int row, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setBackground(fixed);
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, 0, item);
    };
    header(0, texts.rateHeader);
    header(1, texts.rainfallHeader);
    for (int i = 0; i < texts.rates.size(); ++i) {
        auto *rate = new QTableWidgetItem(texts.rates.at(i));
        rate->setBackground(fixed);
        grid->setItem(0, i + 1, rate);
        grid->setItem(1, i + 1, new QTableWidgetItem(alignedItem(texts.rainfalls, i)));
    }
    fillControlRateWidths();
    grid->setToolTip(regions_->controlRateSource());
    controlRateColumn_ = 1;
    if (grid->columnCount() > 1)
        grid->setCurrentCell(1, 1);
    fitSettingsHeight();
}

void MainWindow::fillControlRateWidths()
{
    QTableWidget *grid = StringGrid_ControlRate;
    const QString first = cellText(grid, 0, 1);
    const int width = first.isEmpty() ? 35 : std::max(grid->fontMetrics().horizontalAdvance(first) + 8, 35);
    grid->setColumnWidth(0, 120);
    for (int c = 1; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, width);
    fitSettingsHeight();
}

void MainWindow::selectTargetRate(const QString &rateText)
{
    QTableWidget *grid = StringGrid_ControlRate;
    int column = 1;
    for (int c = 1; c < grid->columnCount(); ++c)
        if (cellText(grid, 0, c) == rateText) {
            column = c;
            break;
        }
    if (column < grid->columnCount()) {
        const QSignalBlocker blocker(grid);
        grid->setCurrentCell(1, column);
        controlRateColumn_ = column;
    }
}

void MainWindow::refillProvinceList()
{
    if (regions_ && ComboBox_Province->hasChosenItem()) {
        const QString chosen = ComboBox_Province->currentText();
        ComboBox_Province->replaceItems(regions_->provinces().names());
        const QSignalBlocker blocker(ComboBox_Province);
        ComboBox_Province->setCurrentIndex(ComboBox_Province->findText(chosen));
    }
}

void MainWindow::refillCityList()
{
    if (regions_ && ComboBox_City->hasChosenItem()) {
        const QString chosen = ComboBox_City->currentText();
        ComboBox_City->replaceItems(regions_->cities().names());
        const QSignalBlocker blocker(ComboBox_City);
        ComboBox_City->setCurrentIndex(ComboBox_City->findText(chosen));
    }
}

bool MainWindow::reloadRegions(const QString &province, const QString &city)
{
    QString error;
    regions_->loadProvinces(&error);
    ComboBox_Province->replaceItems(regions_->provinces().names());
    {
        const QSignalBlocker blocker(ComboBox_Province);
        ComboBox_Province->setCurrentIndex(int(regions_->provinces().lastIndexOfName(province)));
        if (ComboBox_Province->currentIndex() < 0)
            ComboBox_Province->setEditText(QString());
    }
    provinceEdited();
    {
        const QSignalBlocker blocker(ComboBox_City);
        ComboBox_City->setCurrentIndex(int(regions_->cities().lastIndexOfName(city)));
        if (ComboBox_City->currentIndex() < 0)
            ComboBox_City->setEditText(QString());
    }
    cityEdited();
    return regions_->provinces().lastIndexOfName(province) >= 0
           && regions_->cities().lastIndexOfName(city) >= 0;
}

void MainWindow::fitSettingsHeight()
{
    QTableWidget *grid = StringGrid_ControlRate;
    int height = grid->rowHeight(0) + SettingsBarHeight + 9 + grid->rowHeight(1);
    int total = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        total += grid->columnWidth(c);
    if (total > grid->contentsRect().width() - 6)
        height += 18;
    Panel_LeftTop->setFixedHeight(height);
}

void MainWindow::runoffConfigChosen()
{
    const int selected = ComboBox_RunoffRateDefine->currentIndex();
    if (selected == appliedConfigIndex_)
        return;
    if (modified_) {
        const QString path = runoffConfigPath(programFolder_, ComboBox_RunoffRateDefine->currentText());
        if (!QFileInfo::exists(path)) {
            MessageBox::error(this, u"错误：没有发现对应的汇水面种类和径流系数配置文件！"_s);
            return;
        }
        loadRunoffConfig(path, project_.runoffCatalog);
        rebuildRunoffMenus();
        MessageBox::information(this, u"注意：已输入的数据不会改变！"_s);
    } else {
        initProject();
    }
    appliedConfigIndex_ = selected;
}

// ---------------------------------------------------------------- project commands

bool MainWindow::askToSaveChanges()
{
    if (!modified_)
        return true;
    switch (MessageBox::ask(this, u"工程还未保存，是否需要保存？"_s)) {
    case QMessageBox::Yes:
        return saveProject(projectFileName_);
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

bool MainWindow::saveProject(const QString &fileName)
{
    QString path = fileName;
    if (trimText(path).isEmpty()) {
        path = FileDialog::getSaveFileName(this, u"工程另存为"_s, ProjectFilter);
        if (path.isEmpty())
            return false;
        const QFileInfo info(path);
        path = info.dir().filePath(info.completeBaseName() + u".txt"_s);
        projectFileName_ = path;
    }
    recalculate();

    // The rows are the grids as they stand, also in zones after a cell the run rejected.
    ProjectModel model = project_;
    for (qsizetype z = 1; z <= zoneCount(); ++z)
        zonePanel(z)->copyGridsInto(model.zones.record(z));
    model.province = ComboBox_Province->currentText();
    model.city = ComboBox_City->currentText();
    model.runoffConfigName = ComboBox_RunoffRateDefine->currentText();
    model.safeRateText = Edit_SafeRate->text();

    QString error;
    if (!writeProjectFile(path, model, &error)) {
        MessageBox::error(this, error);
        return false;
    }
    modified_ = false;
    return true;
}

void MainWindow::openProject()
{
    if (!askToSaveChanges())
        return;
    const QString path = FileDialog::getOpenFileName(this, u"打开工程"_s, ProjectFilter);
    if (path.isEmpty())
        return;
    openProjectFile(path);
}

bool MainWindow::openProjectFile(const QString &path)
{
    const ProjectFileReadResult read = readProjectFile(path);
    if (!read.ok()) {
        MessageBox::error(this, read.error == ProjectFileError::WrongSignature
                                    ? wrongProjectFormatMessage()
                                    : read.message);
        return false;
    }
    const ProjectFileData &data = read.data;
    if (data.upgraded)
        MessageBox::information(this, oldProjectFormatMessage());

    // Zones go first; the site entry stays.
    removeAllZones();
    project_.zones.clearZones();
    refillResultSelector();

    reloadRegions(data.province, data.city);

    {
        const QSignalBlocker blocker(ComboBox_RunoffRateDefine);
        int index = 0;
        for (int i = 0; i < ComboBox_RunoffRateDefine->count(); ++i)
            if (ComboBox_RunoffRateDefine->itemText(i).compare(data.runoffConfigName,
                                                              Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        ComboBox_RunoffRateDefine->setCurrentIndex(index);
    }
    // The project is computed with the configuration it was made with, when that is at hand;
    // the command-line program opens projects the same way.
    if (loadRunoffConfig(runoffConfigPath(programFolder_, ComboBox_RunoffRateDefine->currentText()),
                         project_.runoffCatalog))
        appliedConfigIndex_ = ComboBox_RunoffRateDefine->currentIndex();
    Edit_SafeRate->setText(data.safeRateText);
    selectTargetRate(data.targetRateText);

    for (qsizetype i = 0; i < data.zones.size(); ++i) {
        addZone();
        ZonePanel *panel = panels_.back();
        const ProjectZoneData &zone = data.zones.at(i);
        panel->record().name = zone.name;
        panel->updateTitle();
        {
            const QSignalBlocker blocker(Combobox_Result);
            Combobox_Result->setItemText(int(i) + 1, zone.name);
        }
        QStringList runoffRows, lidRows;
        for (const QStringList &cells : zone.runoffRows)
            runoffRows << joinLoose(cells);
        for (const QStringList &cells : zone.lidRows)
            lidRows << joinLoose(cells);
        panel->setRunoffRows(runoffRows);
        panel->setLidRows(lidRows);
        recalculate();
    }
    projectFileName_ = path;
    return true;
}

void MainWindow::newProject()
{
    if (askToSaveChanges())
        initProject();
}

void MainWindow::exitProgram()
{
    if (askToSaveChanges())
        close();
}

// ---------------------------------------------------------------- events

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGrid_ControlRate->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The release ends the click that moved the target column: run once the view is done.
        QMetaObject::invokeMethod(this, &MainWindow::recalculate, Qt::QueuedConnection);
    } else if (watched == StringGrid_ControlRate
               && (event->type() == QEvent::FontChange || event->type() == QEvent::Show)) {
        // Column widths follow the text width in the grid's font.
        if (regions_)
            fillControlRateWidths();
    } else if ((watched == Panel_Left || watched == StringGrid_ControlRate)
               && event->type() == QEvent::Resize) {
        fitSettingsHeight();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    BalloonHint1->hideHint();
    if (nameEditor_)
        nameEditor_->hide();
    progress_->close();
    QMainWindow::closeEvent(event);
}

} // namespace drellow::ui
