#pragma once
// "由日降雨资料计算": a control-rate table from a station's daily rainfall series. The user picks
// the series (and, if it has none, a file of daily mean temperatures) and the period; the dialog
// shows the years and rain days used and the result is handed to the custom-rate editor.
#include <optional>
#include <QDialog>
#include <QList>

#include "data/daily_rainfall.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace drellow::ui {

class DailyRainfallDialog : public QDialog {
    Q_OBJECT
public:
    explicit DailyRainfallDialog(QWidget *parent = nullptr);

    // The rates (%) whose design rainfalls are wanted.
    void setRates(const QList<double> &rates);
    // Reads the series; a file that cannot be used is refused with a message ("错误") naming the
    // first bad line, and the dialog keeps what it had. Values that are no numbers are taken as
    // missing days and named in a message ("信息"). The period becomes every complete year.
    bool loadSeries(const QString &path);
    // Reads daily mean temperatures for the days of the series that have none.
    bool loadTemperatures(const QString &path);

    // The table for the chosen period, when one could be computed.
    const std::optional<DesignRainfallTable> &table() const { return table_; }

private:
    void chooseSeriesFile();
    void chooseTemperatureFile();
    void recompute();

    DailyRainfallSeries series_;          // as read
    DailyRainfallSeries temperatures_;
    QList<double> rates_;
    std::optional<DesignRainfallTable> table_;

    // Controls; each keeps its name in the users' documentation as its objectName.
    QLineEdit *seriesFileEdit_ = nullptr;
    QPushButton *browseSeriesButton_ = nullptr;
    QLineEdit *temperatureFileEdit_ = nullptr;
    QPushButton *browseTemperatureButton_ = nullptr;
    QSpinBox *fromYearSpin_ = nullptr;
    QSpinBox *toYearSpin_ = nullptr;
    QLabel *summaryLabel_ = nullptr;
    QLabel *warningLabel_ = nullptr;
    QPushButton *okButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
};

} // namespace drellow::ui
