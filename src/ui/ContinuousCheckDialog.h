#pragma once
// "连续降雨校核...": the continuous check of the project on a daily series (the city's bundled
// record, or a file), with the drawdown time of each facility kind, a results table per zone and
// a chart of the chosen row's yearly capture ratio with the target. The check itself is core's
// runContinuousCheck; the window shows it.
#include <optional>
#include <QDialog>
#include <QString>

#include "core/rain_simulation.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace drellow::ui {

class ControlRateChartView;
class MainWindow;

class ContinuousCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit ContinuousCheckDialog(MainWindow *window);

    // Fills the drawdown table from the project (catalog kinds, then its facility names), the
    // switch of the tables report's section, and chooses the bundled series when the city has one.
    void refreshFromProject();
    // "计算": a calculation of the window, the drawdown times into the project (an edit when
    // they change), the series, the check, the table and the chart. False, with a message box,
    // when something is missing.
    bool calculate();
    // The results as text, to the clipboard.
    void copyText();
    void savePicture();

    // The last check (none before a successful "计算").
    const std::optional<ContinuousCheck> &check() const { return check_; }
    QString resultText() const;

private:
    void buildLayout();
    QWidget *buildSeriesBox();
    QWidget *buildDrawdownBox();
    DrawdownTimes drawdownTimesFromTable(bool *ok);
    std::optional<SimulationSeries> loadSeries();
    void showResults();
    void showYearsOfRow(int row);

    MainWindow *window_;
    QRadioButton *bundledChoice_ = nullptr;
    QRadioButton *fileChoice_ = nullptr;
    QLineEdit *fileEdit_ = nullptr;
    QLabel *seriesLabel_ = nullptr;
    QTableWidget *drawdownGrid_ = nullptr;
    QTableWidget *resultGrid_ = nullptr;
    QCheckBox *inTables_ = nullptr;
    ControlRateChartView *chart_ = nullptr;
    std::optional<ContinuousCheck> check_;
    QString seriesText_;
};

// Adds "连续降雨校核..." to the tools menu; the dialog is made on first use and kept.
void installContinuousCheck(MainWindow *window);

} // namespace drellow::ui
