/*
 * Builds the settings bar and the control-rate grid and keeps both in step with the
 * RegionSelection it was given. A chosen province brings its cities and takes the first; a chosen
 * city brings its table, which fills the grid and ends in recalculationWanted() or
 * locationCleared(). Typed text that is no chosen item narrows the list instead. Refills hold back
 * the signals of boxes and grid, so the code calls provinceEdited() or cityEdited() itself where
 * the next step is wanted. setRegions() must come before showFirstProvince(), reloadRegions() and
 * showRegions(), which use the selection unchecked.
 */
#include "ui/RegionPanel.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/numbers.h"
#include "core/textfile.h"
#include "data/runoff_catalog.h"
#include "ui/CustomControlRateDialog.h"
#include "ui/GridCells.h"
#include "ui/MessageBox.h"
#include "ui/RegionComboBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
// Of these 44 pixels labelled() spends 16 on the caption and 1 on the gap, which leaves 27 for the
// field.
constexpr int SettingsBarHeight = 44;
constexpr int ControlRateRowHeight = 24;

QWidget *labelled(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto *label = new QLabel(caption, box);
    label->setFixedHeight(16);
    layout->addWidget(label);
    // Adding the field to the layout moves it from the bar into the new box, which owns it from
    // then on.
    layout->addWidget(field);
    return box;
}
} // namespace

RegionPanel::RegionPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Panel_LeftTop"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addWidget(buildSettingsBar());
    buildControlRateGrid();
    layout->addWidget(controlRateGrid_, 1);
}

QWidget *RegionPanel::buildSettingsBar()
{
    auto *top = new QWidget(this);
    top->setObjectName(u"Panel_LeftTopTop"_s);
    top->setFixedHeight(SettingsBarHeight);
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);

    provinceBox_ = new RegionComboBox(top);
    provinceBox_->setObjectName(u"ComboBox_Province"_s);
    provinceBox_->setMinimumWidth(100);
    cityBox_ = new RegionComboBox(top);
    cityBox_->setObjectName(u"ComboBox_City"_s);
    cityBox_->setMinimumWidth(100);
    runoffConfigBox_ = new QComboBox(top);
    runoffConfigBox_->setObjectName(u"ComboBox_RunoffRateDefine"_s);
    runoffConfigBox_->setMinimumWidth(110);
    safeRateEdit_ = new QLineEdit(u"100"_s, top);
    safeRateEdit_->setObjectName(u"Edit_SafeRate"_s);
    safeRateEdit_->setToolTip(u"所有的LID设施的蓄水容积将会乘以这个安全系数"_s);
    safeRateEdit_->setFixedWidth(70);
    bar->addWidget(labelled(u"省/直辖市"_s, provinceBox_, top));
    bar->addWidget(labelled(u"市/地"_s, cityBox_, top));
    bar->addWidget(labelled(u"径流系数配置文件"_s, runoffConfigBox_, top));
    bar->addWidget(labelled(u"安全系数(%)"_s, safeRateEdit_, top));
    curveButton_ = new QPushButton(u"显示控制率曲线"_s, top);
    curveButton_->setObjectName(u"Button_showFlowChart"_s);
    curveButton_->setEnabled(false);
    customRateButton_ = new QPushButton(u"自定义控制率"_s, top);
    customRateButton_->setObjectName(u"Button_ShowCustomControlRateFrom"_s);
    bar->addWidget(curveButton_, 0, Qt::AlignBottom);
    bar->addWidget(customRateButton_, 0, Qt::AlignBottom);
    bar->addStretch(1);

    // textEdited and activated report the user's own typing and picks, so filling the region boxes
    // from code does not start these handlers. The signals used for the runoff box and the safety
    // factor also fire on changes made by code.
    connect(provinceBox_->lineEdit(), &QLineEdit::textEdited, this, &RegionPanel::provinceEdited);
    connect(provinceBox_, &QComboBox::activated, this, &RegionPanel::provinceEdited);
    connect(provinceBox_, &RegionComboBox::dropDown, this, &RegionPanel::refillProvinceList);
    connect(cityBox_->lineEdit(), &QLineEdit::textEdited, this, &RegionPanel::cityEdited);
    connect(cityBox_, &QComboBox::activated, this, &RegionPanel::cityEdited);
    connect(cityBox_, &RegionComboBox::dropDown, this, &RegionPanel::refillCityList);
    connect(runoffConfigBox_, &QComboBox::currentIndexChanged, this, &RegionPanel::runoffConfigActivated);
    connect(safeRateEdit_, &QLineEdit::textChanged, this, &RegionPanel::safeRateEdited);
    connect(customRateButton_, &QPushButton::clicked, this, &RegionPanel::editCustomControlRates);
    return top;
}

void RegionPanel::buildControlRateGrid()
{
    // Row 0 holds the rates and row 1 the rainfalls; column 0 is for the row headers, so a table
    // without data still has this one column.
    controlRateGrid_ = new QTableWidget(2, 1, this);
    QTableWidget *grid = controlRateGrid_;
    grid->setObjectName(u"StringGrid_ControlRate"_s);
    grid->horizontalHeader()->setVisible(false);
    // Columns are as narrow as their widths say, below the style's minimum when need be.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(ControlRateRowHeight);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Mouse events of a table view arrive at its viewport, while font, show and resize events go
    // to the grid itself, so eventFilter() has to watch both.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this, grid](int row, int column, int, int previousColumn) {
                // The header column is fixed: it never becomes the target.
                if (column == 0 && grid->columnCount() > 1) {
                    // The blocker keeps this move from entering the handler again. If column 3 was
                    // current and the header of row 1 is clicked, cell (1, 3) becomes current
                    // again; without a previous data column the remembered one is used.
                    const QSignalBlocker blocker(grid);
                    grid->setCurrentCell(row < 0 ? 1 : row,
                                         previousColumn > 0 ? previousColumn : controlRateColumn_);
                    return;
                }
                // The column is -1 when no cell is current; the remembered target then stays.
                if (column > 0)
                    controlRateColumn_ = column;
            });
}

void RegionPanel::setRegions(RegionSelection *regions)
{
    regions_ = regions;
}

// ---------------------------------------------------------------- plain values

QString RegionPanel::provinceText() const
{
    return provinceBox_->currentText();
}

QString RegionPanel::cityText() const
{
    return cityBox_->currentText();
}

QString RegionPanel::targetRateText() const
{
    // The current cell decides; with none, or with the header column current, the remembered
    // column counts. targetRainText() picks its column by the same rule, so rate and rainfall
    // belong together.
    const int column = controlRateGrid_->currentColumn() > 0 ? controlRateGrid_->currentColumn()
                                                             : controlRateColumn_;
    return cellText(controlRateGrid_, 0, column);
}

QString RegionPanel::targetRainText() const
{
    const int column = controlRateGrid_->currentColumn() > 0 ? controlRateGrid_->currentColumn()
                                                             : controlRateColumn_;
    return cellText(controlRateGrid_, 1, column);
}

QString RegionPanel::safeRateText() const
{
    return safeRateEdit_->text();
}

void RegionPanel::setSafeRateText(const QString &text)
{
    // Not silent: a text that differs from the present one goes through safeRateEdited() and ends
    // in a recalculation or in the error box.
    safeRateEdit_->setText(text);
}

void RegionPanel::listRunoffConfigs(const QStringList &names)
{
    // A box that already has names ignores the call, even if the names differ;
    // replaceRunoffConfigs() is the way to swap them.
    if (runoffConfigBox_->count() > 0)
        return;
    // The first item added to an empty combo box becomes current by itself, which would send
    // runoffConfigActivated() before the user has chosen anything.
    const QSignalBlocker blocker(runoffConfigBox_);
    runoffConfigBox_->addItems(names);
    runoffConfigBox_->setCurrentIndex(0);
}

QString RegionPanel::runoffConfigName() const
{
    return runoffConfigBox_->currentText();
}

int RegionPanel::runoffConfigIndex() const
{
    return runoffConfigBox_->currentIndex();
}

void RegionPanel::replaceRunoffConfigs(const QStringList &names, int index)
{
    // clear() and addItems() would each announce an index of their own on the way to the final
    // one.
    const QSignalBlocker blocker(runoffConfigBox_);
    runoffConfigBox_->clear();
    runoffConfigBox_->addItems(names);
    runoffConfigBox_->setCurrentIndex(index);
}

void RegionPanel::setRunoffConfigIndex(int index)
{
    const QSignalBlocker blocker(runoffConfigBox_);
    runoffConfigBox_->setCurrentIndex(index);
}

void RegionPanel::safeRateEdited()
{
    // Runs at each change of the text, not at the end of the entry, so a half-typed value that
    // isNumber() refuses brings up the error box at once.
    if (isNumber(safeRateEdit_->text())) {
        emit recalculationWanted();
        return;
    }
    MessageBox::error(window(), u"错误：输入有误，请检查~"_s);
    safeRateEdit_->setFocus();
}

// ---------------------------------------------------------------- regions

void RegionPanel::filterRegionBox(RegionComboBox *box, const RegionList &list)
{
    // Saved first, because replaceItems() leaves text and caret to its caller. The order below
    // matters as well: setting index -1 empties the edit line, so the typed text goes back in
    // after it. The caret ends up behind the last character.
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
    // Created at the first typing in this box and found by its name later on. The box owns the
    // completer and its model, so province and city each have their own.
    if (!completer) {
        completer = new QCompleter(new QStringListModel(box), box);
        completer->setObjectName(u"RegionCompleter"_s);
        // The names have been narrowed by filterNames() already; a prefix match by the completer
        // would drop those that fit the typed initials only.
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        // setWidget() only ties the popup to the edit line. The completer is not installed as the
        // line's own, so it opens nothing until complete() is called.
        completer->setWidget(box->lineEdit());
        connect(completer, qOverload<const QString &>(&QCompleter::activated), this,
                [box](const QString &name) {
                    const int index = box->findText(name);
                    if (index < 0)
                        return;
                    box->setCurrentIndex(index);
                    // setCurrentIndex() does not emit activated, so it is sent by hand; it runs
                    // provinceEdited() or cityEdited() just as a pick from the box's own list
                    // does.
                    emit box->activated(index);
                });
    }
    auto *model = static_cast<QStringListModel *>(completer->model());
    model->setStringList(list.filterNames(typed));
    if (model->rowCount() > 0 && box->isVisible())
        completer->complete();
    box->lineEdit()->unsetCursor();
}

void RegionPanel::provinceEdited()
{
    // Serves typing and choosing alike; hasChosenItem() tells the two apart. Choosing goes on into
    // cityEdited(), so one pick of a province also loads the table of its first city.
    if (!regions_)
        return;
    regions_->clearSelection();
    if (!provinceBox_->hasChosenItem()) {
        filterRegionBox(provinceBox_, regions_->provinces());
        return;
    }
    regions_->chooseProvince(trimText(provinceBox_->currentText()));
    // A failure is shown, but the steps go on: the city box has to match whatever cities() holds
    // now, even when that is nothing.
    reportFailure(regions_->lastFailure());
    cityBox_->replaceItems(regions_->cities().names());
    {
        const QSignalBlocker blocker(cityBox_);
        // Without cities the index is -1, and cityEdited() below then takes its typing branch
        // instead of choosing a city.
        cityBox_->setCurrentIndex(cityBox_->count() > 0 ? 0 : -1);
    }
    cityEdited();
}

void RegionPanel::cityEdited()
{
    if (!regions_)
        return;
    if (!cityBox_->hasChosenItem()) {
        filterRegionBox(cityBox_, regions_->cities());
        // Typing leaves the table as it is; a table still there is shown and used again.
        if (trimText(cityBox_->currentText()).isEmpty() || regions_->controlRateTable().isEmpty())
            return;
        afterControlRateLoaded();
        return;
    }
    // A province that is only typed, not chosen, is handed on as an empty text.
    const QString province =
        provinceBox_->hasChosenItem() ? trimText(provinceBox_->currentText()) : QString();
    const bool found = regions_->chooseCity(province, trimText(cityBox_->currentText()));
    reportFailure(regions_->lastFailure());
    // Nothing is announced here, and the grid keeps the columns it had.
    if (!found)
        return;
    afterControlRateLoaded();
}

void RegionPanel::refillProvinceList()
{
    // The box may still hold the list narrowed by typing, or the single province of a new project.
    // All names come back and the choice is looked up by its text, as its index changes: item 0 of
    // a narrowed list may be item 5 of the full one. While the user is still typing, the narrowed
    // list stays.
    if (regions_ && provinceBox_->hasChosenItem()) {
        const QString chosen = provinceBox_->currentText();
        provinceBox_->replaceItems(regions_->provinces().names());
        const QSignalBlocker blocker(provinceBox_);
        provinceBox_->setCurrentIndex(provinceBox_->findText(chosen));
    }
}

void RegionPanel::refillCityList()
{
    if (regions_ && cityBox_->hasChosenItem()) {
        const QString chosen = cityBox_->currentText();
        cityBox_->replaceItems(regions_->cities().names());
        const QSignalBlocker blocker(cityBox_);
        cityBox_->setCurrentIndex(cityBox_->findText(chosen));
    }
}

void RegionPanel::reportFailure(const Status &status)
{
    // A success forgets the last failure. The same failure twice, then a success, then that
    // failure again therefore opens the box two times, not three.
    if (status.ok()) {
        lastShownFailure_.clear();
        return;
    }
    if (status.detail() == lastShownFailure_)
        return;
    lastShownFailure_ = status.detail();
    MessageBox::failure(window(), status.error());
}

void RegionPanel::showFirstProvince()
{
    // Only one name goes in; the others appear when the list opens, through refillProvinceList().
    provinceBox_->replaceItems(regions_->provinces().isEmpty()
                                   ? QStringList()
                                   : QStringList{regions_->provinces().name(0)});
    cityBox_->replaceItems({});
    {
        const QSignalBlocker blocker(provinceBox_);
        provinceBox_->setCurrentIndex(provinceBox_->count() > 0 ? 0 : -1);
    }
    // The blocked index change told nobody, so the choice is carried out by a direct call.
    provinceEdited();
}

void RegionPanel::editCustomControlRates()
{
    if (!regions_)
        return;
    // Made at the first use and kept for the next one; the QPointer turns null if the dialog is
    // destroyed, and a new one is then created.
    if (!customRateEditor_)
        customRateEditor_ = new CustomControlRateDialog(this);
    customRateEditor_->setSources(regions_->programFolder(), regions_->database());
    // A name that is typed but not chosen counts as no region and is passed as an empty text. The
    // mid(1) below drops the header cell of each row.
    const auto chosen = [](const QComboBox *box) { return box->currentIndex() >= 0 ? box->currentText() : QString(); };
    const auto region = customRateEditor_->editCustomControlRates(
        rowCells(controlRateGrid_, 0).mid(1), rowCells(controlRateGrid_, 1).mid(1), chosen(provinceBox_),
        chosen(cityBox_));
    if (region)
        reloadRegions(region->province, region->city);
}

bool RegionPanel::reloadRegions(const QString &province, const QString &city)
{
    reportFailure(regions_->loadProvinces());
    provinceBox_->replaceItems(regions_->provinces().names());
    {
        const QSignalBlocker blocker(provinceBox_);
        provinceBox_->setCurrentIndex(int(regions_->provinces().lastIndexOfName(province)));
        if (provinceBox_->currentIndex() < 0)
            provinceBox_->setEditText(QString());
    }
    // Must run before the city is looked up, since it fills the list that the lookup searches. It
    // also chooses the first city for the moment, so recalculationWanted() can go out once for
    // that city and again for the named one.
    provinceEdited();
    {
        const QSignalBlocker blocker(cityBox_);
        cityBox_->setCurrentIndex(int(regions_->cities().lastIndexOfName(city)));
        if (cityBox_->currentIndex() < 0)
            cityBox_->setEditText(QString());
    }
    cityEdited();
    return regions_->provinces().lastIndexOfName(province) >= 0
           && regions_->cities().lastIndexOfName(city) >= 0;
}

void RegionPanel::showRegions()
{
    // Only copies the selection to the screen: neither provinceEdited() nor cityEdited() is
    // called, so nothing is chosen a second time and the opened project's table stays in use.
    auto show = [](RegionComboBox *box, const RegionList &list, const QString &chosen) {
        box->replaceItems(list.names());
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(chosen.isEmpty() ? -1 : int(list.lastIndexOfName(chosen)));
        if (box->currentIndex() < 0)
            box->setEditText(QString());
    };
    show(provinceBox_, regions_->provinces(), regions_->chosenProvinceItem());
    show(cityBox_, regions_->cities(), regions_->chosenCityItem());
    afterControlRateLoaded();
}

// ---------------------------------------------------------------- the control-rate table

void RegionPanel::afterControlRateLoaded()
{
    // The grid comes first, because a receiver of recalculationWanted() may ask for
    // targetRateText() and targetRainText(), which read it.
    fillControlRateGrid();
    if (regions_->hasLocation())
        emit recalculationWanted();
    else
        emit locationCleared();
}

void RegionPanel::fillControlRateGrid()
{
    const ControlRateGridTexts texts = controlRateGridTexts(regions_->controlRateTable());
    QTableWidget *grid = controlRateGrid_;
    // The rebuilding moves the current cell; without the blocker the handler of currentCellChanged
    // would take such a passing column for the target.
    const QSignalBlocker blocker(grid);
    grid->clear();
    grid->setRowCount(2);
    // One column for each rate plus the header: 5 rates give 6 columns, an empty table gives 1.
    // Rate i therefore stands in column i + 1.
    grid->setColumnCount(int(texts.rates.size()) + 1);
    const QColor fixed = grid->palette().color(QPalette::Button);
    auto header = [&](int row, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setBackground(fixed);
        // Enabled without being selectable, so a header cell is drawn normally but never
        // highlighted as a choice.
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
    // The handler is blocked, so the target is put back to the first rate by hand;
    // selectTargetRate() can move it afterwards.
    controlRateColumn_ = 1;
    if (grid->columnCount() > 1)
        grid->setCurrentCell(1, 1);
    fitHeight();
}

void RegionPanel::fillControlRateWidths()
{
    QTableWidget *grid = controlRateGrid_;
    // Every cell whole: the headers in their column, the widest rate or rainfall in each of the
    // data columns (one width for all, as a table reads best).
    const QFontMetrics metrics = grid->fontMetrics();
    // 120 and 35 are the least widths, and each text gets 8 pixels of air. Data texts of 20 and 41
    // pixels ask for 28 and 49, so all data columns become 49 wide; if none is wider than 27, they
    // stay at 35.
    int headerWidth = 120;
    int width = 35;
    for (int row = 0; row < grid->rowCount(); ++row) {
        headerWidth = std::max(headerWidth, metrics.horizontalAdvance(cellText(grid, row, 0)) + 8);
        for (int c = 1; c < grid->columnCount(); ++c)
            width = std::max(width, metrics.horizontalAdvance(cellText(grid, row, c)) + 8);
    }
    grid->setColumnWidth(0, headerWidth);
    for (int c = 1; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, width);
    // New widths can bring or remove the horizontal scroll bar, for which the height keeps room.
    fitHeight();
}

void RegionPanel::selectTargetRate(const QString &rateText)
{
    QTableWidget *grid = controlRateGrid_;
    // The rates are compared as text, so "80" does not find "80.0". The first match wins, and
    // without a match the first rate becomes the target. The move is silent: a caller that needs
    // new results has to start the calculation itself.
    int column = 1;
    for (int c = 1; c < grid->columnCount(); ++c)
        if (cellText(grid, 0, c) == rateText) {
            column = c;
            break;
        }
    if (column < grid->columnCount()) {
        const QSignalBlocker blocker(grid);
        grid->setCurrentCell(1, column);
        // Set by hand, as the blocked handler does not record the column.
        controlRateColumn_ = column;
    }
}

// The settings keep both table rows in view, with room for the scroll bar when the columns
// are wider than the panel.
void RegionPanel::fitHeight()
{
    QTableWidget *grid = controlRateGrid_;
    // With both rows at 24 this is 24 + 44 + 9 + 24 = 101, and 119 with the scroll bar. The 9
    // equals the layout's top margin, bottom margin and spacing of 3 each, so a change of those in
    // the constructor has to be followed here.
    int height = grid->rowHeight(0) + SettingsBarHeight + 9 + grid->rowHeight(1);
    int total = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        total += grid->columnWidth(c);
    if (total > grid->contentsRect().width() - 6)
        height += 18;
    // This can cause another resize and so another call, but the height depends on widths and row
    // heights only; the second call finds the same value and the chain ends.
    setFixedHeight(height);
}

bool RegionPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A filter sees the event before the view does. Every release on the cells counts, also one
    // that leaves the target column where it was.
    if (watched == controlRateGrid_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The release ends the click that moved the target column: run once the view is done.
        QMetaObject::invokeMethod(this, &RegionPanel::recalculationWanted, Qt::QueuedConnection);
    } else if (watched == controlRateGrid_
               && (event->type() == QEvent::FontChange || event->type() == QEvent::Show)) {
        // Column widths follow the text width in the grid's font.
        if (regions_)
            fillControlRateWidths();
    } else if (watched == controlRateGrid_ && event->type() == QEvent::Resize) {
        // The grid's width decides whether the columns fit without a scroll bar.
        fitHeight();
    }
    // The watched events are only observed; they still reach the grid.
    return QWidget::eventFilter(watched, event);
}

void RegionPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

} // namespace drellow::ui
