/*
 * Turns a file of daily rainfall into the design rainfalls for a list of rates, over a span of
 * years the user can narrow. The two load methods store what they read, and recompute() derives
 * the result from the series, the optional temperatures, the rates and the two year fields. Each
 * change of these inputs ends in recompute(), which also decides whether OK can be pressed. The
 * caller sets the rates, loads a series and reads table() after the dialog was accepted.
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

// Shared by both file choosers, for rainfall and for temperatures.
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
    // A provisional range; loadSeries() narrows it to the years of the file.
    spin->setRange(1, 9999);
    return spin;
}

} // namespace

DailyRainfallDialog::DailyRainfallDialog(QWidget *parent) : QDialog(parent), rates_(defaultDesignRates())
{
    setObjectName(u"DailyRainfallDialog"_s);
    setWindowTitle(u"由日降雨资料计算"_s);
    seriesFileEdit_ = new QLineEdit(this);
    seriesFileEdit_->setObjectName(u"Edit_DailyFile"_s);
    seriesFileEdit_->setReadOnly(true);
    seriesFileEdit_->setToolTip(u"日期（YYYY-MM-DD、YYYY/MM/DD或YYYYMMDD）、日降雨量(mm)，可带日平均气温(℃)一列"_s);
    browseSeriesButton_ = button(this, u"Button_BrowseDaily"_s, u"浏览..."_s);
    temperatureFileEdit_ = new QLineEdit(this);
    temperatureFileEdit_->setObjectName(u"Edit_TemperatureFile"_s);
    temperatureFileEdit_->setReadOnly(true);
    temperatureFileEdit_->setPlaceholderText(u"可选：日期、日平均气温(℃)，用于剔除降雪日"_s);
    browseTemperatureButton_ = button(this, u"Button_BrowseTemperature"_s, u"浏览..."_s);
    fromYearSpin_ = yearField(this, u"SpinEdit_FromYear"_s);
    toYearSpin_ = yearField(this, u"SpinEdit_ToYear"_s);
    summaryLabel_ = new QLabel(this);
    summaryLabel_->setObjectName(u"Label_Summary"_s);
    summaryLabel_->setWordWrap(true);
    warningLabel_ = new QLabel(this);
    warningLabel_->setObjectName(u"Label_Warning"_s);
    warningLabel_->setWordWrap(true);
    warningLabel_->setStyleSheet(u"color: red; font-weight: bold;"_s);
    okButton_ = button(this, u"Button_OK"_s, u"确定"_s);
    okButton_->setDefault(true);
    // Stays disabled until recompute() has produced a table.
    okButton_->setEnabled(false);
    cancelButton_ = button(this, u"Button_Cancle"_s, u"取消"_s);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u"日降雨资料："_s, this), 0, 0);
    layout->addWidget(seriesFileEdit_, 0, 1, 1, 3);
    layout->addWidget(browseSeriesButton_, 0, 4);
    layout->addWidget(new QLabel(u"日平均气温："_s, this), 1, 0);
    layout->addWidget(temperatureFileEdit_, 1, 1, 1, 3);
    layout->addWidget(browseTemperatureButton_, 1, 4);
    layout->addWidget(new QLabel(u"起始年份："_s, this), 2, 0);
    layout->addWidget(fromYearSpin_, 2, 1);
    layout->addWidget(new QLabel(u"结束年份："_s, this), 2, 2);
    layout->addWidget(toYearSpin_, 2, 3);
    layout->addWidget(summaryLabel_, 3, 0, 1, 5);
    layout->addWidget(warningLabel_, 4, 0, 1, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons, 5, 0, 1, 5);
    resize(480, 200);

    connect(browseSeriesButton_, &QPushButton::clicked, this, &DailyRainfallDialog::chooseSeriesFile);
    connect(browseTemperatureButton_, &QPushButton::clicked, this, &DailyRainfallDialog::chooseTemperatureFile);
    connect(fromYearSpin_, &QSpinBox::valueChanged, this, &DailyRainfallDialog::recompute);
    connect(toYearSpin_, &QSpinBox::valueChanged, this, &DailyRainfallDialog::recompute);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty list falls back to the default rates. Callers match the rainfalls to their rates by
// position, so the order given here matters.
void DailyRainfallDialog::setRates(const QList<double> &rates)
{
    rates_ = rates.isEmpty() ? defaultDesignRates() : rates;
    recompute();
}

bool DailyRainfallDialog::loadSeries(const QString &path)
{
    // Read into a local first: when the file cannot be used, the previous series, its path and its
    // years all stay as they were.
    DailyRainfallSeries series;
    QString error;
    if (!readDailyRainfall(path, series, &error)) {
        MessageBox::error(this, error);
        return false;
    }
    // Only a notice: the series is still taken over afterwards.
    if (const QString notice = nonNumericNotice(series); !notice.isEmpty())
        MessageBox::information(this, notice);
    series_ = std::move(series);
    seriesFileEdit_->setText(QDir::toNativeSeparators(path));
    const QList<int> years = completeYears(series_);
    // The years offered run from the first to the last complete one. A file that starts in
    // mid-1984 and is complete from 1985 to 2014 offers 1985 to 2014. Without any complete year
    // the years of the first and last day are used, which needs at least one day in the series.
    const int first = years.isEmpty() ? series_.days.front().date.year() : years.front();
    const int last = years.isEmpty() ? series_.days.back().date.year() : years.back();
    {
        // Without the blockers each step would recompute with half-changed years. Going from
        // 1985-2014 to a file of 1951-1980, the first setRange() would cut the start year to 1980
        // while the end year still said 2014.
        const QSignalBlocker fromBlocker(fromYearSpin_);
        const QSignalBlocker toBlocker(toYearSpin_);
        // The ranges come before the values, because setValue() is clamped to the range in force:
        // 1951 would become 1985 under the old one.
        fromYearSpin_->setRange(first, last);
        toYearSpin_->setRange(first, last);
        fromYearSpin_->setValue(first);
        toYearSpin_->setValue(last);
    }
    // The year signals were blocked, so the new series needs this explicit call.
    recompute();
    return true;
}

// Works before or after a series is loaded: the temperatures are kept and merged at each
// recompute, and stay in use when another rainfall file is chosen. A failed read leaves the
// earlier ones untouched.
bool DailyRainfallDialog::loadTemperatures(const QString &path)
{
    DailyRainfallSeries temperatures;
    QString error;
    if (!readDailyRainfall(path, temperatures, &error, DailyFileKind::Temperature)) {
        MessageBox::error(this, error);
        return false;
    }
    if (const QString notice = nonNumericNotice(temperatures, DailyFileKind::Temperature); !notice.isEmpty())
        MessageBox::information(this, notice);
    temperatures_ = std::move(temperatures);
    temperatureFileEdit_->setText(QDir::toNativeSeparators(path));
    recompute();
    return true;
}

void DailyRainfallDialog::chooseSeriesFile()
{
    const QString path = FileDialog::getOpenFileName(this, u"选择日降雨资料"_s, seriesFilter);
    // The result is ignored on purpose of staying open: after a failed load the user can go on
    // with the earlier data or browse again.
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
    // The old result goes first, so a failure below cannot leave a table that belongs to earlier
    // inputs.
    table_.reset();
    warningLabel_->clear();
    if (series_.days.isEmpty()) {
        summaryLabel_->setText(u"请选择日降雨资料文件。"_s);
        okButton_->setEnabled(false);
        return;
    }
    // Merged into a copy, so series_ stays as read and a newly chosen temperature file does not
    // meet values from the one before.
    DailyRainfallSeries merged = series_;
    mergeTemperatures(merged, temperatures_);
    DesignRainfallTable table;
    QString error;
    if (computeDesignRainfalls(merged, rates_, fromYearSpin_->value(), toYearSpin_->value(), table, &error)) {
        summaryLabel_->setText(table.summary());
        warningLabel_->setText(table.warning());
        table_ = table;
    } else {
        summaryLabel_->clear();
        // The same label carries the table's own warning after a success and the reason after a
        // failure; in the second case table_ stays empty and OK is disabled.
        warningLabel_->setText(error);
    }
    okButton_->setEnabled(table_.has_value());
}

} // namespace drellow::ui
