#pragma once
// The window with the selected city's control-rate curve: resizable, the chart follows; a
// context menu saves the picture (EMF, WMF, BMP, and SVG, PNG, PDF in the same dialog), copies
// it to the clipboard and switches the point labels. Created on first use and kept, so the
// labels' switch keeps its state for the program's lifetime.
#include <functional>
#include <QDialog>
#include <QStringList>
#include <QWidget>

#include "chart/chart_pictures.h"
#include "chart/control_rate_chart.h"

class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class QUrl;

namespace drellow::ui {

// The chart itself, painted by the chart library's one drawing routine.
class ControlRateChartView : public QWidget {
public:
    explicit ControlRateChartView(QWidget *parent = nullptr);
    void setCurve(const chart::ControlRateCurve &curve);
    void setPointLabelsShown(bool shown);
    const chart::ControlRateCurve &curve() const { return curve_; }
    chart::ChartOptions options() const { return options_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    chart::ControlRateCurve curve_;
    chart::ChartOptions options_;
};

class ControlRateChartWindow : public QDialog {
    Q_OBJECT
public:
    explicit ControlRateChartWindow(QWidget *parent = nullptr);

    // Fills the chart from the control-rate grid's data columns (1 to last) and titles the
    // window with the chosen province and city. Does not show the window.
    void setCurveFromGrid(const QTableWidget &grid, const QString &province, const QString &city);
    void setCurve(const chart::ControlRateCurve &curve, const QString &province, const QString &city);

    // Asks for a file name with the given type preselected and writes the picture at the
    // chart's size on screen, then opens it; a failure is shown and keeps any old file.
    void savePicture(chart::PictureFormat preselected);
    // The chart to the clipboard, as an image and as SVG.
    void copyPicture();

    ControlRateChartView *chartView() const { return chart_; }
    QMenu *contextMenu() const { return menu_; }
    QAction *pointLabelsAction() const { return labelsAction_; }
    // The last picture written (empty before the first).
    QString lastSavedPath() const { return lastSaved_; }

    // --- test seam ---
    // How a saved picture is opened; the default is QDesktopServices::openUrl.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);   // an empty function restores the default

private:
    void buildContextMenu();

    ControlRateChartView *chart_ = nullptr;
    QLabel *note_ = nullptr;
    QMenu *menu_ = nullptr;
    QAction *labelsAction_ = nullptr;
    QString lastSaved_;
};

// The curve window's save dialog for any chart view: its picture types with preselected chosen,
// the name baseName + suffix proposed, the picture written at the view's size on screen and then
// opened; a failure is shown and keeps any old file. The path written, or empty.
QString saveChartViewPicture(QWidget *parent, const ControlRateChartView &view, const QString &baseName,
                             chart::PictureFormat preselected);

class MainWindow;

// The main window's "显示控制率曲线": the curve window, created on first use as the main window's
// child and kept, is filled from the control-rate grid and the chosen province and city, then
// shown modally. Returns the window once it is closed.
ControlRateChartWindow *showControlRateCurve(MainWindow *window);

// Enables the main window's "显示控制率曲线" button and connects it to showControlRateCurve.
void installControlRateCurve(MainWindow *window);

} // namespace drellow::ui
