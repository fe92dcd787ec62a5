/*
 * Shows one zone as a foldable panel: a title bar over a runoff grid and a LID grid. The
 * constructor builds the widgets, setupGrids gives the grids their headers and widths, and the two
 * menu builders fill the add menus from the project's catalogues. While the panel is open the
 * grids hold the rows; copyGridsInto carries them to a zone record and writeStorageVolumes brings
 * computed volumes back. With autoRelate on, rows of equal name in the two grids are added,
 * deleted and given areas together. Grid, title and editor events meet in eventFilter.
 */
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
#include <QSignalBlocker>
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
#include "data/lid_catalog.h"
#include "data/runoff_catalog.h"
#include "data/zone_rows.h"
#include "ui/CatalogEditorCommands.h"
#include "ui/MainWindow.h"
#include "ui/ZoneNameEditor.h"
#include "ui/GridCells.h"
#include "ui/MessageBox.h"
#include "ui/CellEditing.h"
#include "ui/ZoneGridDelegate.h"
#include "ui/ZoneStack.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
constexpr int GridRowHeight = 22;
const QColor TitleColour(243, 156, 18);
const QColor InvalidCellColour(255, 0, 0);

// The texts of one column, top to bottom: the names in use of a zone table.
QStringList columnTexts(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << cellText(grid, r, column);
    return texts;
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
    layout->addWidget(titleBar_);

    body_ = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Vertical, body_);
    splitter_->setObjectName(u"Splitter1"_s);
    splitter_->setHandleWidth(3);
    // Neither half can be dragged down to nothing, so both button bars stay within reach.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(buildHalf(GridTable::Runoff));
    splitter_->addWidget(buildHalf(GridTable::Lid));
    // Extra height goes to the runoff half; the LID half keeps its size when the panel grows.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // The lower half starts 118 pixels of grid plus its button bar.
    splitter_->setSizes({CreatedHeight - TitleHeight - 3 - 118 - 34 - 3, 118 + 34});
    bodyLayout->addWidget(splitter_);
    layout->addWidget(body_, 1);

    buildTitleMenu();
    runoffMenu_ = new QMenu(this);
    runoffMenu_->setObjectName(u"PopupMenu_Runoff"_s);
    lidMenu_ = new QMenu(this);
    lidMenu_->setObjectName(u"PopupMenuLID"_s);
    lidMenu_->setToolTipsVisible(true);
}

void ZonePanel::buildTitle()
{
    titleBar_ = new QFrame(this);
    titleBar_->setObjectName(u"Panel_CalcAreaTitle"_s);
    titleBar_->setFixedHeight(TitleHeight);
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // title colour would not show.
    titleBar_->setAutoFillBackground(true);
    QPalette palette = titleBar_->palette();
    palette.setColor(QPalette::Window, TitleColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    titleBar_->setPalette(palette);
    titleBar_->setCursor(Qt::PointingHandCursor);
    titleBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QHBoxLayout(titleBar_);
    layout->setContentsMargins(8, 3, 3, 3);

    nameLabel_ = new QLabel(titleBar_);
    nameLabel_->setObjectName(u"Label_CalcAreaName"_s);
    nameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameLabel_->setPalette(palette);
    closeButton_ = new QToolButton(titleBar_);
    closeButton_->setObjectName(u"SpeedButton1"_s);
    closeButton_->setText(u"×"_s);
    closeButton_->setAutoRaise(true);
    closeButton_->setFixedSize(23, 19);
    closeButton_->setPalette(palette);
    layout->addWidget(nameLabel_);
    layout->addStretch(1);
    layout->addWidget(closeButton_);

    titleBar_->installEventFilter(this);
    nameLabel_->installEventFilter(this);
    connect(closeButton_, &QToolButton::clicked, this, &ZonePanel::askDeleteZone);
    // The menu is built after the title, but the lambda reads titleMenu_ only when the signal
    // arrives.
    connect(titleBar_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        titleMenu_->popup(titleBar_->mapToGlobal(p));
    });
}

// Builds either half from the same code and stores its grid and add button in the members for that
// table. The grid member is set before setupGridBehaviour installs the event filters, because
// eventFilter compares against those members.
QWidget *ZonePanel::buildHalf(GridTable table)
{
    const bool runoff = table == GridTable::Runoff;
    auto *half = new QWidget(this);
    auto *layout = new QVBoxLayout(half);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *grid = new QTableWidget(0, runoff ? RunoffCellCount : LidCellCount, half);
    grid->setObjectName(runoff ? u"StringGrid_RunoffRate"_s : u"StringGrid_LID"_s);
    if (!runoff) {
        grid->setToolTip(u"注意：\r\n孔隙率为0，不参与储水容积计算\r\n污染去除率为0.不参与污染控制率计算"_s);
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Base, QColor(240, 240, 240));
        grid->setPalette(palette);
    }
    (runoff ? runoffGrid_ : lidGrid_) = grid;
    layout->addWidget(grid, 1);

    auto *bar = new QWidget(half);
    bar->setObjectName(runoff ? u"Panel_RunoffBottom"_s : u"Panel_ClientBottom"_s);
    bar->setFixedHeight(34);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 5, 4, 5);
    barLayout->addStretch(1);
    QPushButton *custom = runoff ? barButton(u"Button_CustomRunoff"_s, u"配置汇水面"_s, bar)
                                 : barButton(u"Button_CustomLID"_s, u"配置LID设施"_s, bar);
    // The main window is both the context and the only object captured, so the handler uses
    // nothing of this panel.
    connect(custom, &QPushButton::clicked, main_,
            [main = main_, runoff] { (runoff ? editRunoffCatalog : editLidCatalog)(main); });
    QPushButton *add = runoff ? barButton(u"button_AddRunoff"_s, u"添加汇水面"_s, bar)
                              : barButton(u"SpeedButtonAddLID"_s, u"添加LID设施"_s, bar);
    barLayout->addWidget(custom);
    barLayout->addWidget(add);
    layout->addWidget(bar);
    (runoff ? addRunoffButton_ : addLidButton_) = add;
    connect(add, &QPushButton::clicked, this, runoff ? &ZonePanel::showRunoffMenu : &ZonePanel::showLidMenu);

    setupGridBehaviour(grid, table);
    return half;
}

void ZonePanel::buildTitleMenu()
{
    titleMenu_ = new QMenu(this);
    titleMenu_->setObjectName(u"PopupMenu_CalcArea"_s);
    titleMenu_->addAction(u"折叠所有汇水分区"_s, this, [this] { main_->zones().foldAll(true); });
    titleMenu_->addAction(u"展开所有汇水分区"_s, this, [this] { main_->zones().foldAll(false); });
    titleMenu_->addSeparator();
    titleMenu_->addAction(u"添加新汇水分区"_s, main_, [this] { main_->addZoneForUser(); });
    titleMenu_->addAction(u"删除汇水分区"_s, this, &ZonePanel::askDeleteZone);
    titleMenu_->addAction(u"修改汇水分区名称"_s, this, &ZonePanel::startRenaming);
}

void ZonePanel::setupGridBehaviour(QTableWidget *grid, GridTable table)
{
    const bool runoff = table == GridTable::Runoff;
    // Column 0 of the runoff grid gets no editor: it holds the surface kind, the text that pairs a
    // row with the LID grid. The LID grid's column 0 can be typed over, and a changed name changes
    // which runoff rows it pairs with.
    const QSet<int> editable = runoff ? QSet<int>{1, 2, 3} : QSet<int>{0, 1, 2, 3, 4, 5, 6};
    const int deleteColumn = runoff ? RunoffDeleteColumn : LidDeleteColumn;
    // The panel is passed as key watcher, which brings key releases in the open editor to
    // eventFilter. The grid is the parent, so the delegate goes with it.
    grid->setItemDelegate(new ZoneGridDelegate(editable, deleteColumn, this, grid));
    // The editor opens as soon as a cell becomes current; the rest is every grid's editing.
    grid->setEditTriggers(QAbstractItemView::CurrentChanged);
    setupCellEditing(grid);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setMinimumSectionSize(1);   // the delete column is 26 pixels
    // Two filters because the events arrive at different objects: keys at the grid itself, mouse
    // presses and tooltips at its viewport.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->setMouseTracking(true);

    // Together with cellClicked below this covers both ways into the delete column: a keyboard
    // move changes the current cell without a click, and a click on the cell that is already
    // current changes nothing but still has to ask.
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this, table](int row, int column) { gridCurrentCellChanged(table, row, column); });
    // Every change of the rows is an edit of the project, whether or not a calculation
    // follows it (typing with 自动关联添加 off runs none). The red mark of an invalid cell
    // changes only the background and is no edit.
    QAbstractItemModel *model = grid->model();
    // An empty role list means that anything may have changed, so it counts as an edit.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                    main_->markModified();
            });
    connect(model, &QAbstractItemModel::rowsInserted, main_, &MainWindow::markModified);
    connect(model, &QAbstractItemModel::rowsRemoved, main_, &MainWindow::markModified);
    connect(grid, &QTableWidget::cellClicked, this,
            [this, table](int row, int column) { gridCellClicked(table, row, column); });
}

// Empties both grids as well as laying them out, so it has to run before rows are filled in. The
// width tables must hold at least one entry per column, since they are read with at() for every
// column index.
void ZonePanel::setupGrids(bool showPsi)
{
    runoffGrid_->setRowCount(0);
    runoffGrid_->setColumnCount(RunoffCellCount);
    runoffGrid_->setHorizontalHeaderLabels(runoffHeaders());
    const auto &runoffWidths = runoffColumnWidths();
    for (int c = 0; c < RunoffCellCount; ++c)
        runoffGrid_->setColumnWidth(c, runoffWidths.at(size_t(c)));
    runoffGrid_->setColumnHidden(RunoffPsi, !showPsi);

    lidGrid_->setRowCount(0);
    lidGrid_->setColumnCount(LidCellCount);
    lidGrid_->setHorizontalHeaderLabels(lidHeaders());
    const auto &lidWidths = lidColumnWidths();
    for (int c = 0; c < LidCellCount; ++c)
        lidGrid_->setColumnWidth(c, lidWidths.at(size_t(c)));
}

// Looks the zone up by key on each call, so the panel still finds its record after other zones
// were added or removed. An index of 0 or less gives null, which callers have to check.
ZoneRecord *ZonePanel::record()
{
    const qsizetype index = zoneIndex();
    return index > 0 ? &main_->project().zones.record(index) : nullptr;
}

qsizetype ZonePanel::zoneIndex() const
{
    return main_->project().zones.indexOfKey(zoneKey_);
}

void ZonePanel::updateTitle()
{
    // Zone 2 named North reads "(2)North". With no record the old text stays.
    if (const ZoneRecord *zone = record())
        nameLabel_->setText(formatMessage(u"(%d)%s", {MessageArg(int(zoneIndex())), zone->name}));
    nameLabel_->setVisible(true);
}

QString ZonePanel::titleText() const
{
    return nameLabel_->text();
}

void ZonePanel::setTitleText(const QString &text)
{
    nameLabel_->setText(text);
}

void ZonePanel::setPsiColumnShown(bool shown)
{
    runoffGrid_->setColumnHidden(RunoffPsi, !shown);
    // Showing the column also sets it back to 88 pixels, whatever width it had before.
    if (shown)
        runoffGrid_->setColumnWidth(RunoffPsi, 88);
}

// Making the cell current also opens its editor, because the grids edit on CurrentChanged. In an
// empty grid only the focus moves.
void ZonePanel::focusFirstAreaCell()
{
    runoffGrid_->setFocus();
    if (runoffGrid_->rowCount() > 0)
        runoffGrid_->setCurrentCell(0, RunoffArea);
}

// ---------------------------------------------------------------- menus and rows

void ZonePanel::rebuildRunoffMenu()
{
    runoffMenu_->clear();
    const QStringList kinds = parseRunoffConfig(main_->project().runoffCatalog).kinds;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // The tag is the kind's position in the catalogue plus an offset that addRunoffRow takes
        // off again. Positions shift when the catalogue changes, so the menu has to be rebuilt
        // then.
        const int tag = int(i) + RunoffTagOffset;
        QAction *action = runoffMenu_->addAction(kinds.at(i));
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag] { addRunoffRow(tag); });
    }
}

// Goes through addRunoffRow, so with autoRelate on each default surface can bring its paired LID
// row along.
void ZonePanel::addDefaultSurfaces()
{
    for (const qsizetype kind : defaultKindIndexes(main_->project().runoffCatalog))
        addRunoffRow(int(kind) + RunoffTagOffset);
}

void ZonePanel::buildLidMenu()
{
    lidMenu_->clear();
    QAction *generic = lidMenu_->addAction(u"默认LID设施"_s);
    generic->setData(LidDefaultTag);
    QFont bold = generic->font();
    bold.setBold(true);
    generic->setFont(bold);
    connect(generic, &QAction::triggered, this, [this] { addLidRow(LidDefaultTag); });
    QAction *separator = lidMenu_->addSeparator();
    separator->setData(LidNoneTag);

    // The tag is copied into the lambda because the entry itself lives only as long as this loop.
    for (const LidMenuEntry &entry : lidMenuEntries(main_->project().lidCatalog)) {
        QAction *action = lidMenu_->addAction(entry.caption);
        action->setData(entry.tag);
        action->setToolTip(entry.hint);
        connect(action, &QAction::triggered, this, [this, tag = entry.tag] { addLidRow(tag); });
    }
}

// Adds one surface and, with autoRelate on, its partner in the LID grid. addLidRow does the same
// in the other direction, so the two can call each other. Each appends its own row before it looks
// for a partner, so the return call already finds that row among the names in use.
void ZonePanel::addRunoffRow(int id)
{
    const ProjectModel &project = main_->project();
    const QStringList cells = newRunoffRowCells(project.runoffCatalog, id - RunoffTagOffset);
    appendRow(runoffGrid_, cells);
    if (!main_->autoRelate())
        return;
    // The LID names present are passed in as well, so the choice can take them into account. A
    // negative tag means that no row is added.
    if (const int tag = pairedLidTag(project, cells.value(RunoffKind), columnTexts(lidGrid_, LidName)); tag >= 0)
        addLidRow(tag);
}

void ZonePanel::addLidRow(int id)
{
    const ProjectModel &project = main_->project();
    const std::optional<LidFacility> facility = lidFacilityForTag(project.lidCatalog, id);
    // A tag that yields no facility adds nothing.
    if (!facility)
        return;
    // The name is settled against the LID rows already there, before the new row is appended.
    // Pairing below then uses this final name rather than the catalogue's.
    const QString name = uniqueLidName(facility->name, columnTexts(lidGrid_, LidName));
    appendRow(lidGrid_, newLidRowCells(name, facility->porosity, facility->ssRemoval, main_->safeRateText()));
    if (!main_->autoRelate())
        return;
    if (const qsizetype kind = pairedRunoffKind(project, name, columnTexts(runoffGrid_, RunoffKind)); kind >= 0)
        addRunoffRow(int(kind) + RunoffTagOffset);
}

void ZonePanel::rename(const QString &name)
{
    ZoneRecord *zone = record();
    if (!zone)
        return;   // a name typed for a zone deleted meanwhile
    zone->name = name;
    nameLabel_->setVisible(true);
    main_->refreshZoneNames();
    main_->markModified();
}

// ---------------------------------------------------------------- run support

void ZonePanel::copyGridsInto(ZoneRecord &record) const
{
    // The rows are replaced as a whole and in grid order, so row r of the record is row r of the
    // grid. writeStorageVolumes depends on that match.
    record.runoffRows.clear();
    for (int r = 0; r < runoffGrid_->rowCount(); ++r)
        record.runoffRows << rowCells(runoffGrid_, r);
    record.lidRows.clear();
    for (int r = 0; r < lidGrid_->rowCount(); ++r)
        record.lidRows << rowCells(lidGrid_, r);
}

void ZonePanel::writeStorageVolumes(const ZoneRecord &record)
{
    // Rows are matched by position up to the shorter of the two: with 3 grid rows and 2 record
    // rows only rows 0 and 1 are written. A record row too short to have a storage cell is passed
    // over.
    const int rows = std::min<int>(lidGrid_->rowCount(), int(record.lidRows.size()));
    for (int r = 0; r < rows; ++r) {
        const QStringList &cells = record.lidRows.at(r);
        if (cells.size() > LidStorage)
            setCellText(lidGrid_, r, LidStorage, cells.at(LidStorage));
    }
}

// Replaces the rows exactly as given. It calls appendRow directly and not addRunoffRow, so no
// partner rows appear in the LID grid even with autoRelate on.
void ZonePanel::setRunoffRows(const QList<QStringList> &rows)
{
    runoffGrid_->setRowCount(0);
    for (const QStringList &row : rows)
        appendRow(runoffGrid_, row);
}

void ZonePanel::setLidRows(const QList<QStringList> &rows)
{
    lidGrid_->setRowCount(0);
    for (const QStringList &row : rows)
        appendRow(lidGrid_, row);
}

QTableWidget *ZonePanel::grid(GridTable table) const
{
    return table == GridTable::Runoff ? runoffGrid_ : lidGrid_;
}

// At most one cell is marked in the two grids together. The old mark is dropped before the new
// position is checked, so a position outside the grid just leaves nothing marked.
void ZonePanel::markInvalidCell(GridTable table, int dataRow, int column)
{
    clearInvalidMark();
    QTableWidget *g = grid(table);
    if (dataRow < 0 || dataRow >= g->rowCount() || column < 0 || column >= g->columnCount())
        return;
    if (!g->item(dataRow, column))
        g->setItem(dataRow, column, new QTableWidgetItem);
    // The background gives the colour; the role tells the delegate to paint the cell as
    // unselected, so that the colour is seen on the current cell too.
    g->item(dataRow, column)->setBackground(InvalidCellColour);
    g->item(dataRow, column)->setData(ZoneGridDelegate::InvalidMarkRole, true);
    markedGrid_ = g;
    markedRow_ = dataRow;
    markedColumn_ = column;
}

void ZonePanel::selectInvalidCell(GridTable table, int dataRow, int column)
{
    QTableWidget *g = grid(table);
    {
        // Selecting the cell must neither open its editor nor take the keyboard from the cell
        // the user is typing in.
        const QSignalBlocker blocker(g);
        const auto triggers = g->editTriggers();
        // The blocker silences the grid's own signals, so gridCurrentCellChanged does not run. It
        // does not stop the view from opening an editor by itself, hence the triggers are taken
        // away for the moment and then restored.
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setCurrentCell(dataRow, column);
        g->setEditTriggers(triggers);
    }
    markInvalidCell(table, dataRow, column);
}

void ZonePanel::clearInvalidMark()
{
    // The mark is remembered as a position, not as an item, so it is checked against the present
    // size: rows may have gone since it was set.
    if (markedGrid_ && markedRow_ < markedGrid_->rowCount()
        && markedColumn_ < markedGrid_->columnCount())
        if (QTableWidgetItem *item = markedGrid_->item(markedRow_, markedColumn_)) {
            // An empty variant gives the cell back its default background.
            item->setData(Qt::BackgroundRole, QVariant());
            item->setData(ZoneGridDelegate::InvalidMarkRole, QVariant());
        }
    markedGrid_ = nullptr;
    markedRow_ = markedColumn_ = -1;
}

// ---------------------------------------------------------------- title bar

void ZonePanel::setFolded(bool folded)
{
    // Unfolding goes to the standard height, not to the one the panel had before folding. The body
    // is hidden or shown by resizeEvent, not here.
    setFixedHeight(folded ? FoldedHeight : UnfoldedHeight);
}

void ZonePanel::toggleFolded()
{
    // Any height above FoldedHeight counts as unfolded, so a panel dragged to another size folds
    // as well.
    setFolded(height() > FoldedHeight);
    main_->zones().settleLayout();
}

void ZonePanel::startRenaming()
{
    const ZoneRecord *zone = record();
    if (!zone)
        return;
    // The editor gets the bare name from the record, since the label's text has the zone number in
    // front. It opens at the label's corner in global coordinates.
    main_->nameEditor()->editName(this, nameLabel_->mapToGlobal(QPoint(0, 0)), zone->name);
}

void ZonePanel::askDeleteZone()
{
    const QString question = u"您正准备删除名称为“"_s + nameLabel_->text()
                             + u"”的汇水分区"_s + u"\r\n"_s + u"确认吗？"_s;
    // Whatever the answer, the calculation below runs. It reads main_ from this panel, so
    // deleteZone must not destroy the panel at once.
    if (MessageBox::confirm(main_, question, QMessageBox::Warning) == QMessageBox::Ok)
        main_->deleteZone(this);   // the panel goes once this handler has returned
    main_->recalculate();
}

void ZonePanel::showRunoffMenu()
{
    QStringList present;
    for (int r = 0; r < runoffGrid_->rowCount(); ++r)
        present << cellText(runoffGrid_, r, 0);
    // Kinds already in the grid are hidden, so the menu offers each one once; a kind whose row was
    // deleted comes back the next time. The LID menu needs no such step, as addLidRow makes the
    // name unique.
    for (QAction *action : runoffMenu_->actions())
        action->setVisible(!present.contains(action->text(), Qt::CaseInsensitive));
    runoffMenu_->popup(addRunoffButton_->mapToGlobal(QPoint(0, addRunoffButton_->height())));
}

void ZonePanel::showLidMenu()
{
    lidMenu_->popup(addLidButton_->mapToGlobal(QPoint(0, addLidButton_->height())));
}

// ---------------------------------------------------------------- grids

void ZonePanel::copyRelatedAreas(GridTable from)
{
    QTableWidget *runoff = runoffGrid_;
    QTableWidget *lid = lidGrid_;
    // Every runoff row is compared with every LID row, and names must match exactly, case
    // included. The table passed in is the source: after an edit of runoff area 100 for Roof, each
    // LID row named Roof gets 100. If several LID rows share the name and the LID grid is the
    // source, the lowest of them decides the runoff area.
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

// The typed text is already in the cell, because the delegate commits on each edit. Areas are
// copied before the calculation so that it runs on grids that agree.
void ZonePanel::gridKeyReleased(GridTable table)
{
    if (!main_->autoRelate())
        return;
    copyRelatedAreas(table);
    main_->recalculate();
}

void ZonePanel::gridCurrentCellChanged(GridTable table, int row, int column)
{
    // A mouse press waits for its click; keyboard moves into the delete column ask at once.
    if (mouseDownInGrid_ || deletingRow_)
        return;
    const int deleteColumn = table == GridTable::Runoff ? RunoffDeleteColumn : LidDeleteColumn;
    // The position is compared again when the timer fires, so a user who has moved on by then is
    // not asked. With the panel as context, the timer does nothing once the panel is gone.
    if (column == deleteColumn && row >= 0)
        // Asked once the selection change has settled, never from inside the view's update.
        QTimer::singleShot(0, this, [this, table, row, column] {
            if (grid(table)->currentRow() == row && grid(table)->currentColumn() == column)
                askDeleteRow(table, row);
        });
}

// The mouse counterpart of gridCurrentCellChanged, which stays silent while a button is down. It
// is reached only when the press has become a click.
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
    // Held through the question and the removal, since both can move the current cell and so lead
    // back here for another row. Each way out below has to reset it.
    deletingRow_ = true;
    // Read before anything is removed: it is also the key for finding the partner rows.
    const QString name = cellText(g, dataRow, 0);
    const QString question = table == GridTable::Runoff
                                 ? u"确定删除汇水面["_s + name + u"]吗？"_s
                                 : u"确定删除LID设施["_s + name + u"]吗？"_s;
    if (MessageBox::confirm(main_, question, QMessageBox::Question) != QMessageBox::Ok) {
        deletingRow_ = false;
        return;
    }
    if (main_->autoRelate()) {
        QTableWidget *other = table == GridTable::Runoff ? lidGrid_ : runoffGrid_;
        // Counts down because a removal shifts the rows below it up. With matches in rows 1 and 2,
        // taking 2 first leaves 1 where it was; counting up would skip the second.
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
    const QString kind = cellText(runoffGrid_, row, RunoffKind);
    if (column == RunoffKind) {
        // The kind is shown as a hint only when its text is wider than the column and therefore
        // cut off.
        const int width = runoffGrid_->fontMetrics().horizontalAdvance(kind);
        return width > runoffGrid_->columnWidth(RunoffKind) ? kind : QString();
    }
    const bool rainfall = column == RunoffPhi;
    const QString range = trimText(keyValue(
        rainfall ? main_->rainfallCoefficientRanges() : main_->flowCoefficientRanges(), kind));
    // A kind without a reference range gives an empty hint, which eventFilter takes as a reason to
    // hide the tooltip.
    if (range.isEmpty())
        return {};
    return kind + u'\n' + (rainfall ? u"雨量径流系数参考值："_s : u"流量径流系数参考值："_s) + range;
}

// Sees the events of the title bar, the name label, both grids with their viewports, and each open
// cell editor. Returning true keeps an event from its target; what is not handled here goes on to
// the base class.
bool ZonePanel::eventFilter(QObject *watched, QEvent *event)
{
    // Title bar: the label renames, the rest folds.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The name comes first and consumes the release, so that renaming does not also fold the
        // panel.
        if (watched == nameLabel_) {
            startRenaming();
            return true;
        }
        if (watched == titleBar_) {
            toggleFolded();
            return true;
        }
    }

    // Key releases anywhere in a grid, its in-place editor included.
    if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        // An open editor is a child of the grid's viewport, so the walk goes from editor to
        // viewport to grid. Ending at the panel or at null means that the key did not come from a
        // grid.
        QObject *owner = watched;
        while (owner && owner != runoffGrid_ && owner != lidGrid_ && owner != this)
            owner = owner->parent();
        // A release reaches both the editor and, when the editor ignores it, the grid itself.
        if (owner && owner != this && lidGrid_
            && (qobject_cast<QLineEdit *>(watched) || watched == owner)) {
            gridKeyReleased(owner == runoffGrid_ ? GridTable::Runoff : GridTable::Lid);
            // Consumed at the editor, so the grid does not see the same release again.
            return watched != owner;
        }
    }

    // Both grids exist once the panel is built; events arrive while it is being built too.
    const bool runoffViewport = runoffGrid_ && watched == runoffGrid_->viewport();
    const bool lidViewport = lidGrid_ && watched == lidGrid_->viewport();
    if (runoffViewport || lidViewport) {
        // Only the flag is set or cleared here. The event still goes on to the grid, which needs
        // it for selection and clicks.
        if (event->type() == QEvent::MouseButtonPress)
            mouseDownInGrid_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            mouseDownInGrid_ = false;
        else if (event->type() == QEvent::ToolTip && runoffViewport) {
            auto *help = static_cast<QHelpEvent *>(event);
            // The help position is relative to the viewport, which is what indexAt expects.
            const QModelIndex index = runoffGrid_->indexAt(help->pos());
            QString hint;
            if (index.isValid() && index.column() <= RunoffPsi)
                hint = runoffHint(index.row(), index.column());
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), hint, runoffGrid_->viewport(),
                                   runoffGrid_->visualRect(index));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- sizing from the bottom edge

void ZonePanel::mousePressEvent(QMouseEvent *event)
{
    // The grip is the bottom 3 pixels, the margin the layout leaves free of child widgets, so the
    // press reaches the panel itself. At a height of 300 it begins at y = 297.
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
        // Measured from the press in global coordinates, so the panel's own growth does not
        // disturb it. Pressed at 500 with height 300, the pointer at 540 gives 340. The height
        // stops at FoldedHeight on the way up.
        const int dy = int(event->globalPosition().y()) - sizingStartY_;
        setFixedHeight(std::max(FoldedHeight, sizingStartHeight_ + dy));
        return;
    }
    // Reached without a button held too, since the constructor turns mouse tracking on.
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
    // The one place that hides the body, so folding, dragging the edge and applying a saved height
    // all follow the same rule.
    body_->setVisible(height() > FoldedHeight);
    QFrame::resizeEvent(event);
}

} // namespace drellow::ui
