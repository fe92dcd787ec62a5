#include "ui/ZonePanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "ui/MainWindow.h"
#include "ui/ZoneNameEditor.h"
#include "ui/GridCells.h"
#include "ui/MessageBox.h"
#include "ui/ZoneGridDelegate.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
constexpr int GridRowHeight = 22;
const QColor TitleColour(243, 156, 18);
const QColor InvalidCellColour(255, 0, 0);

QStringList catalogList(const QStringList &catalog, const QString &key)
{
    return splitStrict(keyValue(catalog, key));
}

QString itemOf(const QStringList &list, qsizetype i)
{
    return i >= 0 && i < list.size() ? list.at(i) : QString();
}

QPushButton *barButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(caption);
    button->setFixedSize(80, 24);
    button->setAutoDefault(false);
    return button;
}
} // namespace

ZonePanel::ZonePanel(MainWindow *main, QWidget *parent) : QFrame(parent), main_(main)
{
    setObjectName(u"Panel_CalcArea"_s);
    setFixedHeight(CreatedHeight);
    // Created 600 wide; the zone area then gives every panel its own width.
    setMinimumWidth(400);
    setMouseTracking(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 3);
    layout->setSpacing(0);
    buildTitle();
    layout->addWidget(Panel_CalcAreaTitle);

    body_ = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, body_);
    Splitter1->setObjectName(u"Splitter1"_s);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(buildRunoffHalf());
    Splitter1->addWidget(buildLidHalf());
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // The lower half starts 118 pixels of grid plus its button bar.
    Splitter1->setSizes({CreatedHeight - TitleHeight - 3 - 118 - 34 - 3, 118 + 34});
    bodyLayout->addWidget(Splitter1);
    layout->addWidget(body_, 1);

    buildTitleMenu();
    PopupMenu_Runoff = new QMenu(this);
    PopupMenu_Runoff->setObjectName(u"PopupMenu_Runoff"_s);
    PopupMenuLID = new QMenu(this);
    PopupMenuLID->setObjectName(u"PopupMenuLID"_s);
    PopupMenuLID->setToolTipsVisible(true);
}

void ZonePanel::buildTitle()
{
    Panel_CalcAreaTitle = new QFrame(this);
    Panel_CalcAreaTitle->setObjectName(u"Panel_CalcAreaTitle"_s);
    Panel_CalcAreaTitle->setFixedHeight(TitleHeight);
    Panel_CalcAreaTitle->setAutoFillBackground(true);
    QPalette palette = Panel_CalcAreaTitle->palette();
    palette.setColor(QPalette::Window, TitleColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    Panel_CalcAreaTitle->setPalette(palette);
    Panel_CalcAreaTitle->setCursor(Qt::PointingHandCursor);
    Panel_CalcAreaTitle->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QHBoxLayout(Panel_CalcAreaTitle);
    layout->setContentsMargins(8, 3, 3, 3);

    Label_CalcAreaName = new QLabel(Panel_CalcAreaTitle);
    Label_CalcAreaName->setObjectName(u"Label_CalcAreaName"_s);
    Label_CalcAreaName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label_CalcAreaName->setPalette(palette);
    SpeedButton1 = new QToolButton(Panel_CalcAreaTitle);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"×"_s);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFixedSize(23, 19);
    SpeedButton1->setPalette(palette);
    layout->addWidget(Label_CalcAreaName);
    layout->addStretch(1);
    layout->addWidget(SpeedButton1);

    Panel_CalcAreaTitle->installEventFilter(this);
    Label_CalcAreaName->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, &ZonePanel::askDeleteZone);
    connect(Panel_CalcAreaTitle, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenu_CalcArea->popup(Panel_CalcAreaTitle->mapToGlobal(p));
    });
}

QWidget *ZonePanel::buildRunoffHalf()
{
    auto *half = new QWidget(this);
    auto *layout = new QVBoxLayout(half);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    StringGrid_RunoffRate = new QTableWidget(0, RunoffCellCount, half);
    StringGrid_RunoffRate->setObjectName(u"StringGrid_RunoffRate"_s);
    layout->addWidget(StringGrid_RunoffRate, 1);

    auto *bar = new QWidget(half);
    bar->setObjectName(u"Panel_RunoffBottom"_s);
    bar->setFixedHeight(34);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 5, 4, 5);
    barLayout->addStretch(1);
    Button_CustomRunoff = barButton(u"Button_CustomRunoff"_s, u"配置汇水面"_s, bar);
    button_AddRunoff = barButton(u"button_AddRunoff"_s, u"添加汇水面"_s, bar);
    // The catalog editor is not part of this build yet.
    Button_CustomRunoff->setEnabled(false);
    barLayout->addWidget(Button_CustomRunoff);
    barLayout->addWidget(button_AddRunoff);
    layout->addWidget(bar);
    connect(button_AddRunoff, &QPushButton::clicked, this, &ZonePanel::showRunoffMenu);

    setupGridBehaviour(StringGrid_RunoffRate, GridTable::Runoff);
    return half;
}

QWidget *ZonePanel::buildLidHalf()
{
    auto *half = new QWidget(this);
    auto *layout = new QVBoxLayout(half);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    StringGrid_LID = new QTableWidget(0, LidCellCount, half);
    StringGrid_LID->setObjectName(u"StringGrid_LID"_s);
    StringGrid_LID->setToolTip(u"注意：\r\n孔隙率为0，不参与储水容积计算\r\n污染去除率为0.不参与污染控制率计算"_s);
    QPalette palette = StringGrid_LID->palette();
    palette.setColor(QPalette::Base, QColor(240, 240, 240));
    StringGrid_LID->setPalette(palette);
    layout->addWidget(StringGrid_LID, 1);

    auto *bar = new QWidget(half);
    bar->setObjectName(u"Panel_ClientBottom"_s);
    bar->setFixedHeight(34);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 5, 4, 5);
    barLayout->addStretch(1);
    Button_CustomLID = barButton(u"Button_CustomLID"_s, u"配置LID设施"_s, bar);
    SpeedButtonAddLID = barButton(u"SpeedButtonAddLID"_s, u"添加LID设施"_s, bar);
    Button_CustomLID->setEnabled(false);
    barLayout->addWidget(Button_CustomLID);
    barLayout->addWidget(SpeedButtonAddLID);
    layout->addWidget(bar);
    connect(SpeedButtonAddLID, &QPushButton::clicked, this, &ZonePanel::showLidMenu);

    setupGridBehaviour(StringGrid_LID, GridTable::Lid);
    return half;
}

void ZonePanel::buildTitleMenu()
{
    PopupMenu_CalcArea = new QMenu(this);
    PopupMenu_CalcArea->setObjectName(u"PopupMenu_CalcArea"_s);
    PopupMenu_CalcArea->addAction(u"折叠所有汇水分区"_s, this, [this] { main_->foldAllZones(true); });
    PopupMenu_CalcArea->addAction(u"展开所有汇水分区"_s, this, [this] { main_->foldAllZones(false); });
    PopupMenu_CalcArea->addSeparator();
    PopupMenu_CalcArea->addAction(u"添加新汇水分区"_s, main_, [this] { main_->addZone(); });
    PopupMenu_CalcArea->addAction(u"删除汇水分区"_s, this, &ZonePanel::askDeleteZone);
    PopupMenu_CalcArea->addAction(u"修改汇水分区名称"_s, this, &ZonePanel::startRenaming);
}

void ZonePanel::setupGridBehaviour(QTableWidget *grid, GridTable table)
{
    const bool runoff = table == GridTable::Runoff;
    const QSet<int> editable = runoff ? QSet<int>{1, 2, 3} : QSet<int>{0, 1, 2, 3, 4, 5, 6};
    const int deleteColumn = runoff ? RunoffDeleteColumn : LidDeleteColumn;
    grid->setItemDelegate(new ZoneGridDelegate(editable, deleteColumn, this, grid));
    grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setMinimumSectionSize(1);   // the delete column is 26 pixels
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->setMouseTracking(true);

    connect(grid, &QTableWidget::currentCellChanged, this,
            [this, table](int row, int column) { gridCurrentCellChanged(table, row, column); });
    connect(grid, &QTableWidget::cellClicked, this,
            [this, table](int row, int column) { gridCellClicked(table, row, column); });
}

void ZonePanel::setupGrids(bool showPsi)
{
    StringGrid_RunoffRate->setRowCount(0);
    StringGrid_RunoffRate->setColumnCount(RunoffCellCount);
    StringGrid_RunoffRate->setHorizontalHeaderLabels(runoffHeaders());
    const auto &runoffWidths = runoffColumnWidths();
    for (int c = 0; c < RunoffCellCount; ++c)
        StringGrid_RunoffRate->setColumnWidth(c, runoffWidths.at(size_t(c)));
    StringGrid_RunoffRate->setColumnHidden(RunoffPsi, !showPsi);

    StringGrid_LID->setRowCount(0);
    StringGrid_LID->setColumnCount(LidCellCount);
    StringGrid_LID->setHorizontalHeaderLabels(lidHeaders());
    const auto &lidWidths = lidColumnWidths();
    for (int c = 0; c < LidCellCount; ++c)
        StringGrid_LID->setColumnWidth(c, lidWidths.at(size_t(c)));
}

ZoneRecord &ZonePanel::record()
{
    return main_->project().zones.record(zoneIndex());
}

qsizetype ZonePanel::zoneIndex() const
{
    return main_->zoneIndexOf(this);
}

void ZonePanel::updateTitle()
{
    Label_CalcAreaName->setText(
        formatMessage(u"(%d)%s", {MessageArg(int(zoneIndex())), record().name}));
    Label_CalcAreaName->setVisible(true);
}

void ZonePanel::setPsiColumnShown(bool shown)
{
    StringGrid_RunoffRate->setColumnHidden(RunoffPsi, !shown);
    if (shown)
        StringGrid_RunoffRate->setColumnWidth(RunoffPsi, 88);
}

// ---------------------------------------------------------------- menus and rows

void ZonePanel::rebuildRunoffMenu()
{
    PopupMenu_Runoff->clear();
    const QStringList kinds = catalogList(main_->project().runoffCatalog, u"汇水面种类"_s);
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const int tag = int(i) + 101;
        QAction *action = PopupMenu_Runoff->addAction(kinds.at(i));
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag] { addRunoffRow(tag); });
    }
}

void ZonePanel::addDefaultSurfaces()
{
    const QStringList &catalog = main_->project().runoffCatalog;
    const QStringList kinds = catalogList(catalog, u"汇水面种类"_s);
    const QStringList defaults = catalogList(catalog, u"默认汇水面种类"_s);
    for (qsizetype i = 0; i < kinds.size(); ++i)
        if (defaults.contains(kinds.at(i)))
            addRunoffRow(int(i) + 101);
}

void ZonePanel::buildLidMenu()
{
    PopupMenuLID->clear();
    QAction *generic = PopupMenuLID->addAction(u"默认LID设施"_s);
    generic->setData(99);
    QFont bold = generic->font();
    bold.setBold(true);
    generic->setFont(bold);
    connect(generic, &QAction::triggered, this, [this] { addLidRow(99); });
    QAction *separator = PopupMenuLID->addSeparator();
    separator->setData(1);

    const QStringList &catalog = main_->project().lidCatalog;
    for (qsizetype k = 0; k < catalog.size(); ++k) {
        const QString trimmed = trimText(catalog.at(k));
        if (trimmed.isEmpty() || trimmed.startsWith(u"//"_s))
            continue;
        const QStringList fields = catalog.at(k).split(u'|');
        const QString name = itemOf(fields, 0), porosity = itemOf(fields, 1),
                      removal = itemOf(fields, 2), range = itemOf(fields, 3);
        const int tag = int(k) + 100;
        QAction *action = PopupMenuLID->addAction(name + u"   污染物去除率%:"_s + trimText(range));
        action->setData(tag);
        action->setToolTip(formatMessage(
            u"名称：%s\r\n默认孔隙率%%：%s%%\r\n默认污染物去除率%%（以SS计）：%s%%\r\n污染物去除率取值参考范围：%s",
            {name, porosity, removal, range}));
        connect(action, &QAction::triggered, this, [this, tag] { addLidRow(tag); });
    }
}

void ZonePanel::addRunoffRow(int id)
{
    const QStringList &catalog = main_->project().runoffCatalog;
    const qsizetype i = id - 101;
    const QString kind = itemOf(catalogList(catalog, u"汇水面种类"_s), i);
    appendRow(StringGrid_RunoffRate,
              {kind, itemOf(catalogList(catalog, u"雨量径流系数默认值"_s), i),
               itemOf(catalogList(catalog, u"流量径流系数默认值"_s), i), u"0"_s, QString()});

    if (!main_->autoRelate())
        return;
    const QStringList &lids = main_->project().lidCatalog;
    for (qsizetype k = 0; k < lids.size(); ++k) {
        const QString trimmed = trimText(lids.at(k));
        if (trimmed.isEmpty() || trimmed.startsWith(u"//"_s))
            continue;
        if (trimText(lids.at(k).split(u'|').constFirst()) == kind) {
            if (findRowByName(StringGrid_LID, kind) < 0)
                addLidRow(int(k) + 100);
            break;
        }
    }
}

void ZonePanel::addLidRow(int id)
{
    if (id == 1)
        return;
    QStringList fields;
    if (id == 99) {
        fields = {u"LID设施"_s, u"0"_s, u"0"_s, u"0"_s};
    } else {
        const QStringList &lids = main_->project().lidCatalog;
        const qsizetype line = id - 100;
        if (line < 0 || line >= lids.size())
            return;
        fields = lids.at(line).split(u'|');
    }
    const QString base = itemOf(fields, 0);
    QString name = base;
    if (findRowByName(StringGrid_LID, name) >= 0) {
        int suffix = 1;
        for (; suffix <= 1000; ++suffix)
            if (findRowByName(StringGrid_LID, base + QString::number(suffix)) < 0)
                break;
        name = base + QString::number(suffix);   // 1001 when every suffix up to 1000 is taken
    }
    appendRow(StringGrid_LID, {name, u"0"_s, u"0"_s, u"0"_s, itemOf(fields, 1), itemOf(fields, 2),
                               main_->safeRateText(), u"0"_s, QString()});

    if (!main_->autoRelate())
        return;
    const QStringList kinds = catalogList(main_->project().runoffCatalog, u"汇水面种类"_s);
    const qsizetype kind = kinds.indexOf(name);
    if (kind >= 0 && findRowByName(StringGrid_RunoffRate, name) < 0)
        addRunoffRow(int(kind) + 101);
}

void ZonePanel::rename(const QString &name)
{
    record().name = name;
    Label_CalcAreaName->setVisible(true);
    main_->refreshZoneNames();
}

// ---------------------------------------------------------------- run support

void ZonePanel::copyGridsInto(ZoneRecord &record) const
{
    record.runoffRows.clear();
    for (int r = 0; r < StringGrid_RunoffRate->rowCount(); ++r)
        record.runoffRows << joinLoose(rowCells(StringGrid_RunoffRate, r));
    record.lidRows.clear();
    for (int r = 0; r < StringGrid_LID->rowCount(); ++r)
        record.lidRows << joinLoose(rowCells(StringGrid_LID, r));
}

void ZonePanel::writeStorageVolumes(const ZoneRecord &record)
{
    const int rows = std::min<int>(StringGrid_LID->rowCount(), int(record.lidRows.size()));
    for (int r = 0; r < rows; ++r) {
        const QStringList cells = splitStrict(record.lidRows.at(r));
        if (cells.size() > LidStorage)
            setCellText(StringGrid_LID, r, LidStorage, cells.at(LidStorage));
    }
}

void ZonePanel::setRunoffRows(const QStringList &rows)
{
    StringGrid_RunoffRate->setRowCount(0);
    for (const QString &row : rows)
        appendRow(StringGrid_RunoffRate, splitLoose(row));
}

void ZonePanel::setLidRows(const QStringList &rows)
{
    StringGrid_LID->setRowCount(0);
    for (const QString &row : rows)
        appendRow(StringGrid_LID, splitLoose(row));
}

QTableWidget *ZonePanel::grid(GridTable table) const
{
    return table == GridTable::Runoff ? StringGrid_RunoffRate : StringGrid_LID;
}

void ZonePanel::markInvalidCell(GridTable table, int dataRow, int column)
{
    clearInvalidMark();
    QTableWidget *g = grid(table);
    if (dataRow < 0 || dataRow >= g->rowCount() || column < 0 || column >= g->columnCount())
        return;
    if (!g->item(dataRow, column))
        g->setItem(dataRow, column, new QTableWidgetItem);
    g->item(dataRow, column)->setBackground(InvalidCellColour);
    g->item(dataRow, column)->setData(ZoneGridDelegate::InvalidMarkRole, true);
    markedGrid_ = g;
    markedRow_ = dataRow;
    markedColumn_ = column;
}

void ZonePanel::clearInvalidMark()
{
    if (markedGrid_ && markedRow_ < markedGrid_->rowCount()
        && markedColumn_ < markedGrid_->columnCount())
        if (QTableWidgetItem *item = markedGrid_->item(markedRow_, markedColumn_)) {
            item->setData(Qt::BackgroundRole, QVariant());
            item->setData(ZoneGridDelegate::InvalidMarkRole, QVariant());
        }
    markedGrid_ = nullptr;
    markedRow_ = markedColumn_ = -1;
}

// ---------------------------------------------------------------- title bar

void ZonePanel::setFolded(bool folded)
{
    setFixedHeight(folded ? FoldedHeight : UnfoldedHeight);
}

void ZonePanel::toggleFolded()
{
    setFolded(height() > FoldedHeight);
    QApplication::processEvents();
    if (layout())
        layout()->activate();
}

void ZonePanel::startRenaming()
{
    ZoneNameEditor *editor = main_->nameEditor();
    editor->editName(this, Label_CalcAreaName->mapToGlobal(QPoint(0, 0)), record().name);
}

void ZonePanel::askDeleteZone()
{
    const QString question = u"您正准备删除名称为“"_s + Label_CalcAreaName->text()
                             + u"”的汇水分区"_s + u"\r\n"_s + u"确认吗？"_s;
    if (MessageBox::confirm(main_, question, QMessageBox::Warning) == QMessageBox::Ok)
        main_->deleteZone(this);   // the panel goes once this handler has returned
    main_->recalculate();
}

void ZonePanel::showRunoffMenu()
{
    QStringList present;
    for (int r = 0; r < StringGrid_RunoffRate->rowCount(); ++r)
        present << cellText(StringGrid_RunoffRate, r, 0);
    for (QAction *action : PopupMenu_Runoff->actions())
        action->setVisible(!present.contains(action->text(), Qt::CaseInsensitive));
    PopupMenu_Runoff->popup(button_AddRunoff->mapToGlobal(QPoint(0, button_AddRunoff->height())));
}

void ZonePanel::showLidMenu()
{
    PopupMenuLID->popup(SpeedButtonAddLID->mapToGlobal(QPoint(0, SpeedButtonAddLID->height())));
}

// ---------------------------------------------------------------- grids

void ZonePanel::copyRelatedAreas(GridTable from)
{
    QTableWidget *runoff = StringGrid_RunoffRate;
    QTableWidget *lid = StringGrid_LID;
    for (int r = 0; r < runoff->rowCount(); ++r) {
        const QString name = cellText(runoff, r, RunoffKind);
        for (int l = 0; l < lid->rowCount(); ++l) {
            if (cellText(lid, l, LidName) != name)
                continue;
            if (from == GridTable::Runoff)
                setCellText(lid, l, LidArea, cellText(runoff, r, RunoffArea));
            else
                setCellText(runoff, r, RunoffArea, cellText(lid, l, LidArea));
        }
    }
}

void ZonePanel::runoffKeyReleased()
{
    if (!main_->autoRelate())
        return;
    copyRelatedAreas(GridTable::Runoff);
    main_->recalculate();
}

void ZonePanel::lidKeyReleased()
{
    if (!main_->autoRelate())
        return;
    copyRelatedAreas(GridTable::Lid);
    main_->recalculate();
}

void ZonePanel::gridCurrentCellChanged(GridTable table, int row, int column)
{
    // A mouse press waits for its click; keyboard moves into the delete column ask at once.
    if (mouseDownInGrid_ || deletingRow_)
        return;
    const int deleteColumn = table == GridTable::Runoff ? RunoffDeleteColumn : LidDeleteColumn;
    if (column == deleteColumn && row >= 0)
        // Asked once the selection change has settled, never from inside the view's update.
        QTimer::singleShot(0, this, [this, table, row, column] {
            if (grid(table)->currentRow() == row && grid(table)->currentColumn() == column)
                askDeleteRow(table, row);
        });
}

void ZonePanel::gridCellClicked(GridTable table, int row, int column)
{
    const int deleteColumn = table == GridTable::Runoff ? RunoffDeleteColumn : LidDeleteColumn;
    if (column == deleteColumn && row >= 0 && !deletingRow_)
        askDeleteRow(table, row);
}

void ZonePanel::askDeleteRow(GridTable table, int dataRow)
{
    QTableWidget *g = grid(table);
    if (deletingRow_ || dataRow < 0 || dataRow >= g->rowCount())
        return;
    deletingRow_ = true;
    const QString name = cellText(g, dataRow, 0);
    const QString question = table == GridTable::Runoff
                                 ? u"确定删除汇水面["_s + name + u"]吗？"_s
                                 : u"确定删除LID设施["_s + name + u"]吗？"_s;
    if (MessageBox::confirm(main_, question, QMessageBox::Question) != QMessageBox::Ok) {
        deletingRow_ = false;
        return;
    }
    if (main_->autoRelate()) {
        QTableWidget *other = table == GridTable::Runoff ? StringGrid_LID : StringGrid_RunoffRate;
        for (int r = other->rowCount() - 1; r >= 0; --r)
            if (cellText(other, r, 0) == name)
                other->removeRow(r);
    }
    clearInvalidMark();
    g->removeRow(dataRow);
    // Leave the delete column, so that the next row moving up does not ask at once.
    g->setCurrentCell(-1, -1);
    deletingRow_ = false;
    main_->recalculate();
}

QString ZonePanel::runoffHint(int row, int column) const
{
    const QString kind = cellText(StringGrid_RunoffRate, row, RunoffKind);
    if (column == RunoffKind) {
        const int width = StringGrid_RunoffRate->fontMetrics().horizontalAdvance(kind);
        return width > StringGrid_RunoffRate->columnWidth(RunoffKind) ? kind : QString();
    }
    const bool rainfall = column == RunoffPhi;
    const QString range = trimText(keyValue(
        rainfall ? main_->rainfallCoefficientRanges() : main_->flowCoefficientRanges(), kind));
    if (range.isEmpty())
        return {};
    return kind + u'\r' + (rainfall ? u"雨量径流系数参考值："_s : u"流量径流系数参考值："_s) + range;
}

bool ZonePanel::eventFilter(QObject *watched, QEvent *event)
{
    // Title bar: the label renames, the rest folds.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label_CalcAreaName) {
            startRenaming();
            return true;
        }
        if (watched == Panel_CalcAreaTitle) {
            toggleFolded();
            return true;
        }
    }

    // Key releases anywhere in a grid, its in-place editor included.
    if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        QObject *owner = watched;
        while (owner && owner != StringGrid_RunoffRate && owner != StringGrid_LID && owner != this)
            owner = owner->parent();
        // A release reaches both the editor and, when the editor ignores it, the grid itself.
        if (owner && owner != this && StringGrid_LID
            && (qobject_cast<QLineEdit *>(watched) || watched == owner)) {
            if (owner == StringGrid_RunoffRate)
                runoffKeyReleased();
            else
                lidKeyReleased();
            // Consumed at the editor, so the grid does not see the same release again.
            return watched != owner;
        }
    }

    // Both grids exist once the panel is built; events arrive while it is being built too.
    const bool runoffViewport = StringGrid_RunoffRate && watched == StringGrid_RunoffRate->viewport();
    const bool lidViewport = StringGrid_LID && watched == StringGrid_LID->viewport();
    if (runoffViewport || lidViewport) {
        if (event->type() == QEvent::MouseButtonPress)
            mouseDownInGrid_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            mouseDownInGrid_ = false;
        else if (event->type() == QEvent::ToolTip && runoffViewport) {
            auto *help = static_cast<QHelpEvent *>(event);
            const QModelIndex index = StringGrid_RunoffRate->indexAt(help->pos());
            QString hint;
            if (index.isValid() && index.column() <= RunoffPsi)
                hint = runoffHint(index.row(), index.column());
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), hint, StringGrid_RunoffRate->viewport(),
                                   StringGrid_RunoffRate->visualRect(index));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- sizing from the bottom edge

void ZonePanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->position().y() >= height() - 3) {
        sizing_ = true;
        sizingStartY_ = int(event->globalPosition().y());
        sizingStartHeight_ = height();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ZonePanel::mouseMoveEvent(QMouseEvent *event)
{
    if (sizing_) {
        const int dy = int(event->globalPosition().y()) - sizingStartY_;
        setFixedHeight(std::max(FoldedHeight, sizingStartHeight_ + dy));
        return;
    }
    setCursor(event->position().y() >= height() - 3 ? Qt::SplitVCursor : Qt::ArrowCursor);
    QFrame::mouseMoveEvent(event);
}

void ZonePanel::mouseReleaseEvent(QMouseEvent *event)
{
    sizing_ = false;
    QFrame::mouseReleaseEvent(event);
}

void ZonePanel::resizeEvent(QResizeEvent *event)
{
    body_->setVisible(height() > FoldedHeight);
    QFrame::resizeEvent(event);
}

} // namespace drellow::ui
