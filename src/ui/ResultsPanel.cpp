/*
 * Shows the calculation results of the site or of one zone in a two-column grid, beneath a
 * selector box and above a row of output buttons. The constructor builds the widgets while no zone
 * list is set; the owner then calls setZones and refillSelector. Selector position and zone-list
 * index are the same number, with the site at 0, and a change of selection refills the value
 * column through showSelectedResults. The methods that rebuild or rename entries block the
 * selector's signals, so the grid keeps its old values until showSelectedResults or dashValues
 * runs.
 */
#include "ui/ResultsPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/result_captions.h"
#include "core/textfile.h"
#include "ui/GridCells.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
// Both the value column's starting width and the share sizeHint reserves for it; the column itself
// stretches with the panel.
constexpr int ValueColumnWidth = 68;
constexpr int DefaultWidth = 250;   // the panel's width in the users' documentation

QPushButton *outputButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(62, 25);
    // Inside a dialog, an auto-default button could be pressed by the Enter key.
    button->setAutoDefault(false);
    return button;
}
} // namespace

ResultsPanel::ResultsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Panel_Right"_s);
    // Holds only during construction: fitLabelColumn replaces it with the width from sizeHint.
    setMinimumWidth(180);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSelectorBar());

    resultGrid_ = new QTableWidget(this);
    resultGrid_->setObjectName(u"StringGrid_Result"_s);
    resultGrid_->setToolTip(u"双击复制"_s);
    resultGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultGrid_->verticalHeader()->setVisible(false);
    resultGrid_->verticalHeader()->setDefaultSectionSize(24);
    resultGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A wider panel gives the values the room; the captions have theirs (fitLabelColumn).
    resultGrid_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(resultGrid_, 1);
    // Works on either column, so a double click on a caption copies the caption.
    connect(resultGrid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        QApplication::clipboard()->setText(cellText(resultGrid_, row, column));
    });
    layout->addWidget(buildButtonBar());
    initResultGrid();
}

QWidget *ResultsPanel::buildSelectorBar()
{
    auto *top = new QWidget(this);
    top->setFixedHeight(51);
    auto *topLayout = new QGridLayout(top);
    topLayout->setContentsMargins(4, 3, 4, 3);
    topLayout->setVerticalSpacing(2);
    selector_ = new QComboBox(top);
    selector_->setObjectName(u"Combobox_Result"_s);
    location_ = new QLabel(u"项目地区："_s, top);
    location_->setObjectName(u"Label_Location"_s);
    topLayout->addWidget(new QLabel(u"计算结果："_s, top), 0, 0);
    topLayout->addWidget(selector_, 0, 1);
    topLayout->addWidget(location_, 1, 0, 1, 2);
    topLayout->setColumnStretch(1, 1);
    // The slot returns early while no zone list is set, so it cannot reach the grid before that
    // exists.
    connect(selector_, &QComboBox::currentIndexChanged, this, &ResultsPanel::showSelectedResults);
    return top;
}

QWidget *ResultsPanel::buildButtonBar()
{
    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(49);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(2, 0, 2, 0);
    bottomLayout->setSpacing(0);
    auto *checkUpdate = outputButton(u"Button_CheckUpdate"_s, u"检查更新"_s, bottom);
    auto *tables = outputButton(u"Button_GenTables"_s, u"计算表格"_s, bottom);
    saveButton_ = outputButton(u"Button_Save"_s, u"保存工程"_s, bottom);
    auto *calcBook = outputButton(u"Button_GenCalcBook"_s, u"计算书"_s, bottom);
    // The report commands enable the buttons they serve when they attach themselves.
    checkUpdate->setEnabled(false);
    tables->setEnabled(false);
    calcBook->setEnabled(false);
    for (QPushButton *b : {checkUpdate, tables, saveButton_, calcBook})
        bottomLayout->addWidget(b);
    return bottom;
}

void ResultsPanel::initResultGrid()
{
    const QStringList &captions = resultGridCaptions();
    resultGrid_->setColumnCount(2);
    resultGrid_->setRowCount(int(captions.size()));
    resultGrid_->setHorizontalHeaderLabels({resultGridNameHeader(), resultGridValueHeader()});
    resultGrid_->setColumnWidth(1, ValueColumnWidth);
    // Row r must describe the same quantity as entry r of resultGridEntries, because
    // showSelectedResults pairs them by position alone.
    for (int r = 0; r < captions.size(); ++r) {
        setCellText(resultGrid_, r, 0, captions.at(r));
        setCellText(resultGrid_, r, 1, QString());
    }
    fitLabelColumn();
}

void ResultsPanel::fitLabelColumn()
{
    // Must come first, since sizeHint reads the new width of this column.
    resultGrid_->resizeColumnToContents(0);
    setMinimumWidth(sizeHint().width());
    updateGeometry();
}

QSize ResultsPanel::sizeHint() const
{
    // Counts the constant, not the stretched column's current width; otherwise widening the panel
    // would raise its own minimum. With a 200 px label column, a 1 px frame and a 15 px scroll bar
    // this gives 200 + 68 + 2 + 15 = 285; a 120 px column gives 205, so DefaultWidth wins.
    const int grid = resultGrid_->columnWidth(0) + ValueColumnWidth + 2 * resultGrid_->frameWidth()
                     + resultGrid_->verticalScrollBar()->sizeHint().width();
    return {std::max(grid, DefaultWidth), QWidget::sizeHint().height()};
}

void ResultsPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A font change can arrive before the constructor has made the grid, hence the null test.
    if (event->type() == QEvent::FontChange && resultGrid_)
        fitLabelColumn();
}

void ResultsPanel::refillSelector()
{
    const QSignalBlocker blocker(selector_);
    // Read before clear(), which resets the index to -1.
    const int selected = selector_->currentIndex();
    selector_->clear();
    if (!zones_)
        return;
    for (qsizetype i = 0; i < zones_->count(); ++i)
        selector_->addItem(zones_->record(i).name);
    // The position is kept, not the zone: with index 3 selected and only 3 entries left, 3 >= 3
    // falls back to the site at 0.
    selector_->setCurrentIndex(selected < 0 || selected >= selector_->count() ? 0 : selected);
}

void ResultsPanel::refreshNames()
{
    const QSignalBlocker blocker(selector_);
    // Starts after the site's entry and stops at the shorter of list and box, so it never adds or
    // drops entries.
    for (qsizetype i = 1; zones_ && i < zones_->count() && i < selector_->count(); ++i)
        selector_->setItemText(int(i), zones_->record(i).name);
}

void ResultsPanel::removeEntry(qsizetype index)
{
    // Call this while the zone list still holds the record, so that box and list positions agree
    // here.
    if (selector_->currentIndex() == index) {
        selector_->setCurrentIndex(0);
        showSelectedResults();
    }
    // Removing an earlier entry shifts the current index and would signal. With zone 3 shown and
    // entry 1 removed, the index becomes 2, which in the unchanged list is still another zone.
    const QSignalBlocker blocker(selector_);
    selector_->removeItem(int(index));
}

void ResultsPanel::clearEntries()
{
    const QSignalBlocker blocker(selector_);
    selector_->clear();
}

void ResultsPanel::showSelectedResults()
{
    if (!zones_)
        return;
    const int selected = selector_->currentIndex();
    // No selection (-1) and an index past the list's end both show the site.
    const ZoneRecord &record = selected <= 0 || selected >= zones_->count() ? zones_->site()
                                                                            : zones_->record(selected);
    const std::vector<Indicator> &entries = resultGridEntries();
    for (int r = 0; r < int(entries.size()) && r < resultGrid_->rowCount(); ++r) {
        const QString value = record.results.value(entries[size_t(r)]);
        setCellText(resultGrid_, r, 1, trimText(value).isEmpty() ? u"-"_s : value);
    }
}

void ResultsPanel::dashValues()
{
    for (int r = 2; r < resultGrid_->rowCount(); ++r)
        setCellText(resultGrid_, r, 1, u"-"_s);
}

void ResultsPanel::setLocation(const QString &text)
{
    location_->setText(text);
}

} // namespace drellow::ui
