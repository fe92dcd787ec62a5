/*
 * Calculates the design rainfall for each of a list of rates from a daily series over a chosen
 * span of years. The rainfall and temperature files are kept apart as read, and new rates, a newly
 * loaded file or a changed year lead to recompute, which builds the result afresh. After each
 * recompute the OK button is enabled exactly when there is a table. A caller sets the rates, loads
 * a series, runs the dialog and reads table() once it is accepted.
 */
#include "DailyRainfallDialog.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "ui/FileDialog.h"
#include "ui/MessageBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

// Captions and their patterns alternate, separated by "|". Both file choosers use it, since
// temperatures come in the same kinds of file.
const QString seriesFilter = u"日降雨资料(*.csv *.txt)|*.csv *.txt|所有文件(*.*)|*.*"_s;

QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    return b;
}

QSpinBox *yearField(QWidget *parent, const QString &objectName)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(objectName);
    // A wide starting range; loadSeries narrows it to the years of the file.
    spin->setRange(1, 9999);
    return spin;
}

} // namespace

// Starting with the default rates lets a series be calculated even if setRates is never called.
DailyRainfallDialog::DailyRainfallDialog(QWidget *parent) : QDialog(parent), rates_(defaultDesignRates())
{
    setObjectName(u"DailyRainfallDialog"_s);
    setWindowTitle(u"由日降雨资料计算"_s);
    Edit_DailyFile = new QLineEdit(this);
    Edit_DailyFile->setObjectName(u"Edit_DailyFile"_s);
    // The path changes through loading alone, so the field names the file whose data is in use.
    Edit_DailyFile->setReadOnly(true);
    Edit_DailyFile->setToolTip(u"日期（YYYY-MM-DD、YYYY/MM/DD或YYYYMMDD）、日降雨量(mm)，可带日平均气温(℃)一列"_s);
    Button_BrowseDaily = button(this, u"Button_BrowseDaily"_s, u"浏览..."_s);
    Edit_TemperatureFile = new QLineEdit(this);
    Edit_TemperatureFile->setObjectName(u"Edit_TemperatureFile"_s);
    Edit_TemperatureFile->setReadOnly(true);
    Edit_TemperatureFile->setPlaceholderText(u"可选：日期、日平均气温(℃)，用于剔除降雪日"_s);
    Button_BrowseTemperature = button(this, u"Button_BrowseTemperature"_s, u"浏览..."_s);
    SpinEdit_FromYear = yearField(this, u"SpinEdit_FromYear"_s);
    SpinEdit_ToYear = yearField(this, u"SpinEdit_ToYear"_s);
    Label_Summary = new QLabel(this);
    Label_Summary->setObjectName(u"Label_Summary"_s);
    Label_Summary->setWordWrap(true);
    Label_Warning = new QLabel(this);
    Label_Warning->setObjectName(u"Label_Warning"_s);
    Label_Warning->setWordWrap(true);
    Label_Warning->setStyleSheet(u"color: red; font-weight: bold;"_s);
    Button_OK = button(this, u"Button_OK"_s, u"确定"_s);
    Button_OK->setDefault(true);
    // There is no table yet; from here on recompute decides.
    Button_OK->setEnabled(false);
    Button_Cancle = button(this, u"Button_Cancle"_s, u"取消"_s);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u"日降雨资料："_s, this), 0, 0);
    layout->addWidget(Edit_DailyFile, 0, 1, 1, 3);
    layout->addWidget(Button_BrowseDaily, 0, 4);
    layout->addWidget(new QLabel(u"日平均气温："_s, this), 1, 0);
    layout->addWidget(Edit_TemperatureFile, 1, 1, 1, 3);
    layout->addWidget(Button_BrowseTemperature, 1, 4);
    layout->addWidget(new QLabel(u"起始年份："_s, this), 2, 0);
    layout->addWidget(SpinEdit_FromYear, 2, 1);
    layout->addWidget(new QLabel(u"结束年份："_s, this), 2, 2);
    layout->addWidget(SpinEdit_ToYear, 2, 3);
    layout->addWidget(Label_Summary, 3, 0, 1, 5);
    layout->addWidget(Label_Warning, 4, 0, 1, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancle);
    layout->addLayout(buttons, 5, 0, 1, 5);
    resize(480, 200);

    connect(Button_BrowseDaily, &QPushButton::clicked, this, &DailyRainfallDialog::chooseSeriesFile);
    connect(Button_BrowseTemperature, &QPushButton::clicked, this, &DailyRainfallDialog::chooseTemperatureFile);
    connect(SpinEdit_FromYear, &QSpinBox::valueChanged, this, &DailyRainfallDialog::recompute);
    connect(SpinEdit_ToYear, &QSpinBox::valueChanged, this, &DailyRainfallDialog::recompute);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancle, &QPushButton::clicked, this, &QDialog::reject);
}

void DailyRainfallDialog::setRates(const QList<double> &rates)
{
    // An empty list means the default rates, so rates_ is not left empty by an empty request.
    rates_ = rates.isEmpty() ? defaultDesignRates() : rates;
    recompute();
}

bool DailyRainfallDialog::loadSeries(const QString &path)
{
    // Read into a local series and moved into series_ on success, so a refused file leaves the
    // earlier data, path and years untouched.
    DailyRainfallSeries series;
    QString error;
    if (!readDailyRainfall(path, series, &error)) {
        MessageBox::error(this, error);
        return false;
    }
    series_ = std::move(series);
    Edit_DailyFile->setText(QDir::toNativeSeparators(path));
    const QList<int> years = completeYears(series_);
    // Without a complete year the period runs from the year of the first day to that of the last.
    // This relies on a successful read giving at least one day. If completeYears returns 2002
    // alone, both fields are fixed to 2002.
    const int first = years.isEmpty() ? series_.days.front().date.year() : years.front();
    const int last = years.isEmpty() ? series_.days.back().date.year() : years.back();
    {
        // Changing a range can also change the value, so without the blockers recompute could run
        // several times, with one field still holding a year of the old file. One call after the
        // block replaces them.
        const QSignalBlocker fromBlocker(SpinEdit_FromYear);
        const QSignalBlocker toBlocker(SpinEdit_ToYear);
        SpinEdit_FromYear->setRange(first, last);
        SpinEdit_ToYear->setRange(first, last);
        SpinEdit_FromYear->setValue(first);
        SpinEdit_ToYear->setValue(last);
    }
    recompute();
    return true;
}

// Works like loadSeries but reads the file as temperatures. It may come before the series:
// recompute then just asks for a series, and the temperatures are merged when one is loaded. They
// also stay in use when another series is loaded.
bool DailyRainfallDialog::loadTemperatures(const QString &path)
{
    DailyRainfallSeries temperatures;
    QString error;
    if (!readDailyRainfall(path, temperatures, &error, DailyFileKind::Temperature)) {
        MessageBox::error(this, error);
        return false;
    }
    temperatures_ = std::move(temperatures);
    Edit_TemperatureFile->setText(QDir::toNativeSeparators(path));
    recompute();
    return true;
}

void DailyRainfallDialog::chooseSeriesFile()
{
    const QString path = FileDialog::getOpenFileName(this, u"选择日降雨资料"_s, seriesFilter);
    // An empty path means the choice was cancelled. The result of loadSeries is not needed, as it
    // shows its own error.
    if (!path.isEmpty())
        loadSeries(path);
}

void DailyRainfallDialog::chooseTemperatureFile()
{
    const QString path = FileDialog::getOpenFileName(this, u"选择日平均气温资料"_s, seriesFilter);
    if (!path.isEmpty())
        loadTemperatures(path);
}

void DailyRainfallDialog::recompute()
{
    // Dropped first, so that no way out of this method leaves a table belonging to older input.
    table_.reset();
    Label_Warning->clear();
    if (series_.days.isEmpty()) {
        Label_Summary->setText(u"请选择日降雨资料文件。"_s);
        Button_OK->setEnabled(false);
        return;
    }
    // Merging works on a copy, so series_ stays as read and another temperature file starts from
    // the original days, not from ones already filled in by the previous file.
    DailyRainfallSeries merged = series_;
    mergeTemperatures(merged, temperatures_);
    DesignRainfallTable table;
    QString error;
    // On success the warning label carries the table's own warning; on failure it carries the
    // error, the summary is cleared and table_ stays empty.
    if (computeDesignRainfalls(merged, rates_, SpinEdit_FromYear->value(), SpinEdit_ToYear->value(), table, &error)) {
        Label_Summary->setText(table.summary());
        Label_Warning->setText(table.warning());
        table_ = table;
    } else {
        Label_Summary->clear();
        Label_Warning->setText(error);
    }
    Button_OK->setEnabled(table_.has_value());
}

} // namespace drellow::ui
