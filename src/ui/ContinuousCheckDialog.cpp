/*
 * Runs the daily-rainfall check of the project and shows its outcome. refreshFromProject loads the
 * inputs before the window opens; calculate then validates the drawdown grid, loads the series,
 * stores changed times in the project, recalculates the main window and runs the check on the
 * result. The outcome lives in check_, which the grid, the chart, the copied text and the saved
 * picture depend on, so while it is empty there is nothing to show or export. The window is
 * created once per main window and reused, which lets the last results survive closing it.
 */
#include "ContinuousCheckDialog.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "chart/yearly_capture_chart.h"
#include "core/continuous_check_table.h"
#include "core/numbers.h"
#include "data/rainfall_database.h"
#include "data/simulation_series.h"
#include "ui/ControlRateChartWindow.h"
#include "ui/FileDialog.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Clears only the edit flag, so the cell can still be selected and become current, which the
// result grid needs for choosing a row. The item has no owner until setItem hands it to a grid.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

// The main window is both Qt parent and window_, so the pointer stays valid for the dialog's
// lifetime. Only the empty layout is built here; refreshFromProject must run before the window is
// shown.
ContinuousCheckDialog::ContinuousCheckDialog(MainWindow *window) : QDialog(window), window_(window)
{
    setObjectName(u"ContinuousCheckDialog"_s);
    setWindowTitle(u"连续降雨校核"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    buildLayout();
    resize(900, 640);
}

QWidget *ContinuousCheckDialog::buildSeriesBox()
{
    auto *seriesBox = new QGroupBox(u"逐日降雨资料"_s, this);
    bundledChoice_ = new QRadioButton(u"工程所在城市的内置资料"_s, seriesBox);
    bundledChoice_->setObjectName(u"Radio_BundledSeries"_s);
    fileChoice_ = new QRadioButton(u"日降雨资料文件："_s, seriesBox);
    fileChoice_->setObjectName(u"Radio_FileSeries"_s);
    fileEdit_ = new QLineEdit(seriesBox);
    fileEdit_->setObjectName(u"Edit_SeriesFile"_s);
    QPushButton *browse = button(u"浏览..."_s, u"Button_BrowseSeries"_s, seriesBox);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = FileDialog::getOpenFileName(this, u"选择日降雨资料文件"_s,
                                                         u"日降雨资料(*.csv;*.txt)|*.csv;*.txt|所有文件(*.*)|*.*"_s);
        // A cancelled dialog returns an empty path and leaves the earlier file and choice as they
        // were. A picked file also switches the source to the file, since loadSeries ignores the
        // path while the bundled choice is checked.
        if (!path.isEmpty()) {
            fileEdit_->setText(path);
            fileChoice_->setChecked(true);
        }
    });
    seriesLabel_ = new QLabel(seriesBox);
    seriesLabel_->setObjectName(u"Label_Series"_s);
    seriesLabel_->setWordWrap(true);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(fileChoice_);
    fileRow->addWidget(fileEdit_, 1);
    fileRow->addWidget(browse);
    auto *seriesLayout = new QVBoxLayout(seriesBox);
    seriesLayout->addWidget(bundledChoice_);
    seriesLayout->addLayout(fileRow);
    seriesLayout->addWidget(seriesLabel_);
    return seriesBox;
}

QWidget *ContinuousCheckDialog::buildDrawdownBox()
{
    drawdownGrid_ = new QTableWidget(0, 2, this);
    drawdownGrid_->setObjectName(u"StringGrid_Drawdown"_s);
    drawdownGrid_->setHorizontalHeaderLabels({u"LID设施"_s, u"排空时间(h)"_s});
    drawdownGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    drawdownGrid_->verticalHeader()->hide();
    QPushButton *defaults = button(u"恢复默认"_s, u"Button_DefaultDrawdowns"_s, this);
    // Changes the grid only; the project gets the times at the next calculate. The kind is read
    // back from column 0, so that text has to stay exactly the kind's name.
    connect(defaults, &QPushButton::clicked, this, [this] {
        for (int row = 0; row < drawdownGrid_->rowCount(); ++row)
            drawdownGrid_->item(row, 1)->setText(formatGeneral(defaultDrawdownHours(drawdownGrid_->item(row, 0)->text())));
    });
    auto *drawdownBox = new QGroupBox(u"设施排空时间"_s, this);
    auto *drawdownLayout = new QVBoxLayout(drawdownBox);
    drawdownLayout->addWidget(drawdownGrid_, 1);
    drawdownLayout->addWidget(defaults);
    return drawdownBox;
}

void ContinuousCheckDialog::buildLayout()
{
    QWidget *seriesBox = buildSeriesBox();
    QWidget *drawdownBox = buildDrawdownBox();
    resultGrid_ = new QTableWidget(0, int(continuousCheckHeaders().size()), this);
    resultGrid_->setObjectName(u"StringGrid_CheckResults"_s);
    resultGrid_->setHorizontalHeaderLabels(continuousCheckHeaders());
    resultGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    resultGrid_->verticalHeader()->hide();
    // The slot takes just the first of the signal's four numbers, the new current row. It is -1
    // when no cell is current, which showYearsOfRow ignores.
    connect(resultGrid_, &QTableWidget::currentCellChanged, this, [this](int row) { showYearsOfRow(row); });

    chart_ = new ControlRateChartView(this);
    chart_->setObjectName(u"Chart_YearlyCapture"_s);
    chart_->setPointLabelsShown(false);
    chart_->setMinimumHeight(200);

    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(resultGrid_);
    right->addWidget(chart_);
    auto *middle = new QSplitter(Qt::Horizontal, this);
    middle->addWidget(drawdownBox);
    middle->addWidget(right);
    middle->setStretchFactor(1, 3);

    inTables_ = new QCheckBox(u"在计算表格中列出连续降雨校核（内置资料）"_s, this);
    inTables_->setObjectName(u"CheckBox_InTables"_s);
    // Unlike the drawdown times, which wait for calculate, this switch goes into the project at
    // once and marks it modified.
    connect(inTables_, &QCheckBox::toggled, this, [this](bool on) {
        window_->project().continuousCheckInTables = on;
        window_->markModified();
    });
    QPushButton *calculateButton = button(u"计算"_s, u"Button_Calculate"_s, this);
    QPushButton *copy = button(u"复制为文本"_s, u"Button_CopyText"_s, this);
    QPushButton *save = button(u"保存图片..."_s, u"Button_SavePicture"_s, this);
    QPushButton *close = button(u"关闭"_s, u"Button_Close"_s, this);
    connect(calculateButton, &QPushButton::clicked, this, &ContinuousCheckDialog::calculate);
    connect(copy, &QPushButton::clicked, this, &ContinuousCheckDialog::copyText);
    connect(save, &QPushButton::clicked, this, &ContinuousCheckDialog::savePicture);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(calculateButton);
    buttons->addWidget(inTables_);
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(seriesBox);
    layout->addWidget(middle, 1);
    layout->addLayout(buttons);
}

// Rewrites the inputs from the project, so drawdown times typed but not yet used in a calculation
// are dropped when the window is opened again. The last check and its results are left alone.
void ContinuousCheckDialog::refreshFromProject()
{
    const ProjectModel &project = window_->project();
    const DrawdownTimes table = drawdownTable(drawdownKinds(project), project.drawdownTimes);
    drawdownGrid_->setRowCount(int(table.size()));
    for (int row = 0; row < int(table.size()); ++row) {
        drawdownGrid_->setItem(row, 0, readOnlyItem(table[row].kind));
        drawdownGrid_->setItem(row, 1, new QTableWidgetItem(formatGeneral(table[row].hours)));
    }
    {
        // Without the blocker, setChecked would fire the toggled handler and opening the window
        // could mark the project modified. The braces end the blocking right after this one
        // change.
        const QSignalBlocker quiet(inTables_);
        inTables_->setChecked(project.continuousCheckInTables);
    }
    // Read here for the caption and to learn whether the choice can be offered; loadSeries reads
    // the series again when calculating.
    const Result<SimulationSeries> bundled = bundledSeries(sharedRainfallDatabase(), project.city);
    bundledChoice_->setEnabled(bundled.ok());
    bundledChoice_->setText(bundled.ok() ? u"%1的内置资料：%2"_s.arg(project.city, bundled->source)
                                         : u"%1没有内置的逐日降雨资料"_s.arg(project.city));
    // The source is chosen anew at each opening: the bundled series wins whenever it can be read,
    // even if a file was used last time. The file path stays in its field.
    if (bundled.ok())
        bundledChoice_->setChecked(true);
    else
        fileChoice_->setChecked(true);
}

// Reads the grid from the top and stops at the first time that cannot be parsed, with a message
// and that cell made current. The caller has to test ok, not the returned list, because an empty
// list does not by itself mean an error.
DrawdownTimes ContinuousCheckDialog::drawdownTimesFromTable(bool *ok)
{
    DrawdownTimes table;
    *ok = true;
    for (int row = 0; row < drawdownGrid_->rowCount(); ++row) {
        const QString kind = drawdownGrid_->item(row, 0)->text();
        const std::optional<double> hours = parseDrawdownHours(drawdownGrid_->item(row, 1)->text());
        if (!hours) {
            MessageBox::error(this, u"“%1”的排空时间“%2”有误：应为不小于0的小时数（如24、36h、3d）。"_s
                                        .arg(kind, drawdownGrid_->item(row, 1)->text()));
            drawdownGrid_->setCurrentCell(row, 1);
            *ok = false;
            return {};
        }
        table.append({kind, *hours});
    }
    DrawdownTimes edited = editedDrawdowns(table);
    // Times the project keeps for kinds the table does not list stay as they are.
    for (const DrawdownTime &time : window_->project().drawdownTimes) {
        // Searched in table, not in edited. If a kind was stored with 36 h, the grid now says 24 h
        // and editedDrawdowns leaves that kind out, a search in edited would miss it and bring the
        // old 36 h back.
        if (std::none_of(table.begin(), table.end(), [&](const DrawdownTime &t) { return t.kind == time.kind; }))
            edited.append(time);
    }
    return edited;
}

// Returns nothing after telling the user why, so callers need no message of their own.
std::optional<SimulationSeries> ContinuousCheckDialog::loadSeries()
{
    if (bundledChoice_->isChecked()) {
        const QString city = window_->project().city;
        // Not const, so that the series can be moved out of the result instead of copied.
        Result<SimulationSeries> bundled = bundledSeries(sharedRainfallDatabase(), city);
        if (bundled.ok())
            return std::move(bundled).value();
        // Unavailable means the city has no bundled record, and the user is pointed to a file;
        // other codes are reported as a failure to read the database, with the detail.
        MessageBox::error(this, bundled.code() == ErrorCode::Unavailable
                                    ? u"%1没有内置的逐日降雨资料，请选择日降雨资料文件。"_s.arg(city)
                                    : u"无法读取雨量数据库：%1"_s.arg(bundled.detail()));
        return std::nullopt;
    }
    const QString path = fileEdit_->text().trimmed();
    if (path.isEmpty()) {
        MessageBox::error(this, u"请选择日降雨资料文件。"_s);
        return std::nullopt;
    }
    SimulationSeries series;
    QString error;
    if (!readSimulationSeries(path, std::nullopt, std::nullopt, series, &error)) {
        MessageBox::error(this, error);
        return std::nullopt;
    }
    return series;
}

// Both inputs are checked before anything is changed: a bad drawdown time or an unreadable series
// leaves the project and the earlier results untouched.
bool ContinuousCheckDialog::calculate()
{
    bool ok = false;
    const DrawdownTimes edited = drawdownTimesFromTable(&ok);
    if (!ok)
        return false;
    const std::optional<SimulationSeries> series = loadSeries();
    if (!series)
        return false;
    WaitCursor busy;
    // Compared first, so that repeating a calculation with the same times does not mark the
    // project modified.
    if (!sameDrawdowns(edited, window_->project().drawdownTimes)) {
        window_->project().drawdownTimes = edited;
        window_->markModified();
    }
    // Has to come before runContinuousCheck, which works on the project as this calculation leaves
    // it. If a cell is invalid the new drawdown times stay stored, but no check is run.
    window_->recalculate();
    if (window_->lastInvalidCell()) {
        // Emptied before the rows go: removing them can move the current cell, and showYearsOfRow
        // then finds no check and draws nothing.
        check_.reset();
        resultGrid_->setRowCount(0);
        chart_->setCurve({});
        seriesLabel_->setText(u"计算未完成：请先改正工程中有误的单元格。"_s);
        return false;
    }
    check_ = runContinuousCheck(window_->project(), *series, edited);
    // Kept with the check, so the copied text describes the series the check ran on even if the
    // user has since picked another source.
    seriesText_ = seriesDescription(*series);
    seriesLabel_->setText(seriesText_);
    showResults();
    return true;
}

// Needs a filled check_. The rows must come in the order of check_->zones with the site last,
// because showYearsOfRow turns a row number back into a zone.
void ContinuousCheckDialog::showResults()
{
    const QList<QStringList> rows = continuousCheckRows(*check_);
    resultGrid_->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int column = 0; column < int(rows[row].size()); ++column)
            resultGrid_->setItem(row, column, readOnlyItem(rows[row][column]));
    }
    resultGrid_->resizeColumnsToContents();
    resultGrid_->setCurrentCell(int(rows.size()) - 1, 0);   // the site
    // Called directly because setCurrentCell is silent when the cell does not change. After two
    // runs with three zones the current row is 3 both times, and the chart would otherwise keep
    // the first run's curve.
    showYearsOfRow(int(rows.size()) - 1);
}

void ContinuousCheckDialog::showYearsOfRow(int row)
{
    if (!check_ || row < 0)
        return;
    // With three zones, rows 0 to 2 are zones and row 3 is the site. Any row past the zones falls
    // to the site, so a current row left from a longer table never indexes outside the list.
    const CaptureResult &capture = row < check_->zones.size() ? check_->zones[row].capture : check_->site;
    // Filled in step: the same index in both lists means the same year.
    QList<int> years;
    QList<double> ratios;
    for (const YearCapture &year : capture.years) {
        years.append(year.year);
        ratios.append(year.ratio);
    }
    chart_->setCurve(chart::yearlyCaptureCurve(years, ratios, check_->targetRate));
}

QString ContinuousCheckDialog::resultText() const
{
    return check_ ? continuousCheckText(*check_, seriesText_) : QString();
}

void ContinuousCheckDialog::copyText()
{
    // Without a check the text is empty, and copying it would wipe what the user has on the
    // clipboard.
    if (check_)
        QApplication::clipboard()->setText(resultText());
}

void ContinuousCheckDialog::savePicture()
{
    // The window title becomes the proposed file name, with EMF preselected.
    if (check_)
        saveChartViewPicture(this, *chart_, windowTitle(), chart::PictureFormat::Emf);
}

// To be called once, after the menu bar is filled; a second call would add a second separator and
// entry.
void installContinuousCheck(MainWindow *window)
{
    QMenu *tools = nullptr;
    for (QAction *action : window->menuBar()->actions()) {
        // The menu is found by its caption, mnemonic included, so changing that text in the main
        // window makes the entry disappear without a message.
        if (action->menu() && action->text() == u"工具(&T)"_s)
            tools = action->menu();
    }
    if (!tools)
        return;
    tools->addSeparator();
    QAction *open = tools->addAction(u"连续降雨校核..."_s);
    open->setObjectName(u"Menu_ContinuousCheck"_s);
    QObject::connect(open, &QAction::triggered, window, [window] {
        // The empty name matches any direct child of this type, which is how the dialog made the
        // first time is found again.
        auto *dialog = window->findChild<ContinuousCheckDialog *>(QString(), Qt::FindDirectChildrenOnly);
        if (!dialog)
            dialog = new ContinuousCheckDialog(window);
        // Done at every opening, since the city, the facilities or the stored times may have
        // changed while the window was closed.
        dialog->refreshFromProject();
        dialog->exec();
    });
}

} // namespace drellow::ui
