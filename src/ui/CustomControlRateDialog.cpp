/*
 * Lets the user edit a two-row grid of rate and rainfall pairs for one province and city, then
 * saves it as a custom table. Column 0 of the grid holds the row titles, so pair i sits in column
 * i + 1, and the grid itself is the only store of the pairs. The operations read them with
 * columns(), change the list, write it back with setColumns() and let sortColumns() rebuild the
 * grid. A modal run goes from prepare() through exec() to saveConfirmedTable(), with setSources()
 * called beforehand because both the region check and the save use its folder. New pairs can also
 * come from the estimator or from a daily rainfall file.
 */
#include "CustomControlRateDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "core/numbers.h"
#include "core/results.h"
#include "core/textfile.h"
#include "data/daily_rainfall.h"
#include "ui/CellEditing.h"
#include "ui/DailyRainfallDialog.h"
#include "ui/FileDialog.h"
#include "ui/GridCells.h"
#include "ui/MessageBox.h"
#include "ui/RainfallEstimatorDialog.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

constexpr int kHeaderColumnWidth = 120;
constexpr int kDataColumnWidth = 40;
constexpr int kDefaultDataColumns = 20;
constexpr int kMaxDataColumns = 200;

QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setToolTip(hint);
    return b;
}

QLineEdit *nameField(QWidget *parent, const QString &objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

// The rates of the table that a daily series can answer (numbers above 0, at most 100).
std::optional<double> usableRate(const QString &text)
{
    // Text that does not parse as a number is turned down like a rate out of range: "80" and "100"
    // pass, "0", "100.5" and an empty cell give nullopt.
    const std::optional<double> rate = parseNumber(text);
    if (rate && *rate > 0 && *rate <= 100)
        return rate;
    return std::nullopt;
}

} // namespace

// buildControls() has to run first, since setDataColumnCount() works on the grid it creates. The
// estimator is a child of this dialog, so one instance is reused for each added column and
// destroyed with its parent.
CustomControlRateDialog::CustomControlRateDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"CustomControlRateDialog"_s);
    setWindowTitle(u"自定义年径流总量控制率"_s);
    buildControls();
    estimator_ = new RainfallEstimatorDialog(this);
    setDataColumnCount(kDefaultDataColumns);
}

void CustomControlRateDialog::setSources(const QString &programFolder, const RainfallDatabase *db)
{
    // The database pointer is only borrowed: it must stay valid for as long as the dialog can
    // still be confirmed.
    programFolder_ = programFolder;
    db_ = db;
}

void CustomControlRateDialog::buildControls()
{
    ratesGrid_ = new QTableWidget(2, 1, this);
    QTableWidget *grid = ratesGrid_;
    grid->setObjectName(u"StringGrid_CustomControlRate"_s);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::CurrentChanged);
    setupCellEditing(grid);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Room for exactly two rows, the frame above and below, and the horizontal scroll bar, so that
    // the bar does not cover the rainfall row once the columns overflow. With rows of 30, a frame
    // of 1 and a bar of 15 the height is 60 + 2 + 15 = 77.
    grid->setFixedHeight(2 * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth()
                         + grid->horizontalScrollBar()->sizeHint().height());
    provinceEdit_ = nameField(this, u"Edit_Province"_s);
    cityEdit_ = nameField(this, u"Edit_City"_s);
    columnCountSpin_ = new QSpinBox(this);
    columnCountSpin_->setObjectName(u"SpinEdit_colNum"_s);
    columnCountSpin_->setRange(1, kMaxDataColumns);
    columnCountSpin_->setValue(kDefaultDataColumns);
    columnCountSpin_->setToolTip(u"年径流总量控制率列数"_s);
    addButton_ = button(this, u"Button_Add"_s, u"增加"_s, u"增加一列数据"_s);
    deleteButton_ = button(this, u"Button_Del"_s, u"删除"_s, u"删除当前列数据"_s);
    sortButton_ = button(this, u"Button_Sort"_s, u"排序"_s, u"按年径流总量控制率大小排序并去除空白数据"_s);
    fromDailyButton_ = button(this, u"Button_FromDaily"_s, u"由日降雨资料计算..."_s,
                              u"读入气象站日降雨资料，计算各年径流总量控制率对应的设计降雨量"_s);
    cancelButton_ = button(this, u"Button_Cancle"_s, u"取消"_s, QString());
    okButton_ = button(this, u"Button_OK"_s, u"确定"_s, QString());
    okButton_->setDefault(true);

    auto *fields = new QHBoxLayout;
    fields->addWidget(new QLabel(u"省/直辖市："_s, this));
    fields->addWidget(provinceEdit_);
    fields->addWidget(new QLabel(u"市/地："_s, this));
    fields->addWidget(cityEdit_);
    fields->addWidget(new QLabel(u"列数："_s, this));
    fields->addWidget(columnCountSpin_);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {addButton_, deleteButton_, sortButton_, fromDailyButton_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(okButton_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(640, 150);

    // Connected after the spin field got its first value, so that value reaches no slot and the
    // constructor sizes the grid itself. From here on, lowering the number removes the rightmost
    // columns together with their texts.
    connect(columnCountSpin_, &QSpinBox::valueChanged, this, &CustomControlRateDialog::setDataColumnCount);
    connect(addButton_, &QPushButton::clicked, this, &CustomControlRateDialog::addColumnThroughEstimator);
    connect(deleteButton_, &QPushButton::clicked, this, &CustomControlRateDialog::deleteCurrentColumn);
    connect(sortButton_, &QPushButton::clicked, this, &CustomControlRateDialog::sortColumns);
    connect(fromDailyButton_, &QPushButton::clicked, this, &CustomControlRateDialog::fillFromDailyRainfall);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton_, &QPushButton::clicked, this, &CustomControlRateDialog::confirmUnlessRegionKept);
}

// Resizes the grid to count data columns plus the title column, keeping the texts of the columns
// that remain. It also restores the title cells, which clearContents() removes along with the data
// because they are ordinary items.
void CustomControlRateDialog::setDataColumnCount(int count)
{
    QTableWidget *grid = ratesGrid_;
    const int old = grid->columnCount();
    grid->setColumnCount(count + 1);
    const QColor fixed = grid->palette().color(QPalette::Button);
    const QString headers[] = {resultName(Indicator::TargetRate), resultName(Indicator::TargetRainfall)};
    for (int row = 0; row < 2; ++row) {
        // Only a missing title is created, so repeated resizing does not replace the items.
        // Without the editable and selectable flags the user cannot type over a title.
        if (!grid->item(row, 0)) {
            auto *item = new QTableWidgetItem(headers[row]);
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(fixed);
            grid->setItem(row, 0, item);
        }
    }
    // Only columns that are new get the default width; those already there keep the width the user
    // gave them. Growing from 5 to 8 grid columns sets columns 5, 6 and 7, and shrinking sets
    // none.
    grid->setColumnWidth(0, widthForWholeTexts(grid, 0, kHeaderColumnWidth));
    for (int c = std::max(old, 1); c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, kDataColumnWidth);
}

int CustomControlRateDialog::dataColumnCount() const
{
    return ratesGrid_->columnCount() - 1;
}

void CustomControlRateDialog::showDataColumnCount()
{
    // The spin field cannot show 0: an empty table keeps one empty column.
    columnCountSpin_->setValue(std::max(dataColumnCount(), 1));
}

QList<RatePair> CustomControlRateDialog::columns() const
{
    QList<RatePair> pairs;
    for (int c = 1; c <= dataColumnCount(); ++c)
        pairs.append({cellText(ratesGrid_, 0, c), cellText(ratesGrid_, 1, c)});
    return pairs;
}

// Makes the grid as wide as the list, then overwrites the cells from the left: pairs[0] goes to
// column 1. A shorter list drops the surplus columns, texts included.
void CustomControlRateDialog::setColumns(const QList<RatePair> &pairs)
{
    QTableWidget *grid = ratesGrid_;
    setDataColumnCount(int(pairs.size()));
    for (int i = 0; i < pairs.size(); ++i) {
        setCellText(grid, 0, i + 1, pairs[i].rate);
        setCellText(grid, 1, i + 1, pairs[i].rainfall);
    }
}

void CustomControlRateDialog::prepare(const QStringList &rateCells, const QStringList &rainfallCells,
                                      const QString &province, const QString &city)
{
    QList<RatePair> pairs;
    // The rates decide the number of pairs; a missing rainfall becomes an empty text. "80%" is cut
    // to "80", and the minimum with the size keeps an empty cell from being cut by more characters
    // than it has.
    for (qsizetype i = 0; i < rateCells.size(); ++i)
        pairs.append({rateCells[i].chopped(std::min<qsizetype>(1, rateCells[i].size())), rainfallCells.value(i)});
    // Shrinking to the title column first makes each data column count as new, so widths from an
    // earlier showing do not carry over.
    ratesGrid_->clearContents();
    ratesGrid_->setColumnCount(1);
    setColumns(pairs);
    // With no pairs setColumns() leaves the title column alone, so one empty column is added for
    // typing.
    if (pairs.isEmpty())
        setDataColumnCount(1);
    {
        // The grid already has its final width here, so the spin field is updated silently instead
        // of resizing it again.
        const QSignalBlocker blocker(columnCountSpin_);
        columnCountSpin_->setValue(std::max(dataColumnCount(), 1));
    }
    provinceEdit_->setText(province);
    cityEdit_->setText(city);
    if (dataColumnCount() > 0)
        ratesGrid_->setCurrentCell(0, 1);
}

// Reads the pairs before clearing the grid, then rebuilds it from the sorted list. Anything not
// yet written to the grid is lost, so callers must run setColumns() first.
void CustomControlRateDialog::sortColumns()
{
    const QList<RatePair> sorted = sortControlRatePairs(columns());
    ratesGrid_->clearContents();
    ratesGrid_->setColumnCount(1);
    setColumns(sorted);
    showDataColumnCount();
}

void CustomControlRateDialog::deleteCurrentColumn()
{
    QTableWidget *grid = ratesGrid_;
    const int current = grid->currentColumn();
    // Column 0 holds the titles and -1 means no current cell; neither can be deleted.
    if (current < 1 || current > dataColumnCount())
        return;
    const QString question = formatMessage(u"将要删除数据[%s%%-%s]，确定吗？",
                                           {cellText(grid, 0, current), cellText(grid, 1, current)});
    if (MessageBox::question(this, u"删除"_s, question) != QMessageBox::Yes)
        return;
    QList<RatePair> pairs = columns();
    // List positions start at 0 and data columns at 1: deleting column 3 of 5 removes pairs[2].
    // The empty pair keeps the list at five until the sort.
    pairs.removeAt(current - 1);
    pairs.append(RatePair{});   // the emptied last column, dropped by the sort
    setColumns(pairs);
    sortColumns();
}

void CustomControlRateDialog::addColumnThroughEstimator()
{
    // The sort happens before the estimator opens, so the table stays sorted even when the user
    // cancels there.
    sortColumns();
    QStringList table;
    // Each entry has the form rate=rainfall, for example "80=26.7", with surrounding blanks
    // removed from both parts.
    for (const RatePair &pair : columns())
        table.append(trimText(pair.rate) + u'=' + trimText(pair.rainfall));
    estimator_->setRateTable(table);
    if (estimator_->exec() == QDialog::Accepted) {
        QList<RatePair> pairs = columns();
        pairs.append({estimator_->rateText(), estimator_->rainfallText()});
        setColumns(pairs);
        sortColumns();
    }
    showDataColumnCount();
}

// Runs on the OK button and closes the dialog only when both names are given, the region check
// succeeded and an existing region may be replaced. Each other outcome returns with the dialog
// still open and the typed data in place. Nothing is saved here; that follows in
// saveConfirmedTable().
void CustomControlRateDialog::confirmUnlessRegionKept()
{
    provinceEdit_->setText(trimText(provinceEdit_->text()));
    cityEdit_->setText(trimText(cityEdit_->text()));
    QTableWidget *grid = ratesGrid_;
    for (int c = 1; c <= dataColumnCount(); ++c) {
        for (int row = 0; row < 2; ++row) {
            if (grid->item(row, c))
                setCellText(grid, row, c, trimText(cellText(grid, row, c)));
        }
    }
    const QString province = provinceEdit_->text();
    const QString city = cityEdit_->text();
    // A line without a name could never be chosen again.
    if (province.isEmpty() || city.isEmpty()) {
        MessageBox::error(this, u"请填写省/直辖市和市/地的名称。"_s);
        return;
    }
    const Result<bool> exists = regionExists(programFolder_, db_, province, city);
    // A failed check is not the same as "does not exist": it is reported and stops the
    // confirmation, as an existing table might otherwise be replaced unasked.
    if (!exists) {
        MessageBox::failure(this, exists.error());
        return;
    }
    if (*exists
        && MessageBox::ask(this, regionExistsQuestion(province, city), QMessageBox::Ok | QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;
    accept();
}

std::optional<CustomControlRateDialog::Region> CustomControlRateDialog::saveConfirmedTable()
{
    // Cells may have been typed since the last sort, so the table is sorted once more before
    // columns() is read for saving.
    sortColumns();
    const Region region{trimText(provinceEdit_->text()), trimText(cityEdit_->text())};
    QString error;
    if (!saveCustomControlRate(programFolder_, region.province, region.city, columns(), &error)) {
        MessageBox::error(this, error);
        return std::nullopt;
    }
    return region;
}

std::optional<CustomControlRateDialog::Region> CustomControlRateDialog::editCustomControlRates(
    const QStringList &rateCells, const QStringList &rainfallCells, const QString &province, const QString &city)
{
    prepare(rateCells, rainfallCells, province, city);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return saveConfirmedTable();
}

void CustomControlRateDialog::fillFromDailyRainfall()
{
    sortColumns();
    QList<RatePair> pairs = columns();
    QList<double> rates;
    for (const RatePair &pair : pairs) {
        if (const auto rate = usableRate(pair.rate))
            rates.append(*rate);
    }
    // Remembered now, because rates is filled with the defaults next and no longer tells where its
    // values came from.
    const bool useDefaults = rates.isEmpty();
    if (useDefaults)
        rates = defaultDesignRates();

    const QString path = FileDialog::getOpenFileName(this, u"选择日降雨资料"_s,
                                                     u"日降雨资料(*.csv *.txt)|*.csv *.txt|所有文件(*.*)|*.*"_s);
    if (path.isEmpty())
        return;
    DailyRainfallDialog dialog(this);
    dialog.setRates(rates);
    // The file is read once the dialog is on screen, so that what is said about it appears over
    // the dialog; a file that cannot be used closes it again.
    QTimer::singleShot(0, &dialog, [&dialog, path] {
        if (!dialog.loadSeries(path))
            dialog.reject();
    });
    if (dialog.exec() != QDialog::Accepted || !dialog.table())
        return;
    const QList<double> &rainfalls = dialog.table()->rainfalls;
    if (useDefaults) {
        // No pair had a usable rate, so the whole table is replaced by the default rates and their
        // rainfalls.
        pairs.clear();
        for (qsizetype i = 0; i < rates.size(); ++i)
            pairs.append({formatGeneral(rates[i]), formatFixed(rainfalls[i], 1)});
    } else {
        // The rainfalls follow the order of rates, which skipped unusable pairs, so the same test
        // must decide here when next advances. For rates 0, 60 and 80 the list was {60, 80}:
        // rainfalls[0] goes to 60, rainfalls[1] to 80, and the pair with 0 keeps its own text.
        qsizetype next = 0;
        for (RatePair &pair : pairs) {
            if (usableRate(pair.rate))
                pair.rainfall = formatFixed(rainfalls[next++], 1);
        }
    }
    setColumns(pairs);
    sortColumns();
}

} // namespace drellow::ui
