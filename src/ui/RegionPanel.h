#pragma once
// The project settings above the zones: province and city (with the typed-initials filter),
// the runoff configuration, the safety factor, and the control-rate table whose chosen column
// is the design target. The panel shows the region selection it is given; whatever needs a
// calculation is announced with recalculationWanted().
#include <QPointer>
#include <QWidget>

#include "data/regions.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace drellow::ui {

class CustomControlRateDialog;
class RegionComboBox;

class RegionPanel : public QWidget {
    Q_OBJECT
public:
    explicit RegionPanel(QWidget *parent = nullptr);

    // The selection the boxes show; nothing is shown before one is set.
    void setRegions(RegionSelection *regions);

    // A new project: the first province alone in its box, chosen, which brings its first city.
    void showFirstProvince();
    // Both lists reloaded and the named items chosen; true when both were found.
    bool reloadRegions(const QString &province, const QString &city);
    // "自定义控制率": edits the table on screen; a saved region is chosen with its table.
    void editCustomControlRates();
    // The selection as it stands (after the project was opened elsewhere): both lists, the
    // chosen items and the control-rate table.
    void showRegions();
    // The "错误" box of a region step that failed (the custom file, a database query). The same
    // failure is not shown twice in a row: a broken database fails every step of one choice.
    void reportFailure(const Status &status);

    QString provinceText() const;
    QString cityText() const;
    // The design target: the rate and the rainfall of the chosen column (empty without a table).
    QString targetRateText() const;
    QString targetRainText() const;
    void selectTargetRate(const QString &rateText);

    QString safeRateText() const;
    void setSafeRateText(const QString &text);

    // The runoff configuration box: the names are listed once; setting the index is silent.
    void listRunoffConfigs(const QStringList &names);
    QString runoffConfigName() const;
    int runoffConfigIndex() const;
    void setRunoffConfigIndex(int index);
    int findRunoffConfig(const QString &name) const;
    // Silently replaces the box's names (the runoff catalog editor may have added one).
    void replaceRunoffConfigs(const QStringList &names, int index);

signals:
    void recalculationWanted();
    // The chosen city has no location: the results no longer belong to a place.
    void locationCleared();
    void runoffConfigActivated(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildSettingsBar();
    void buildControlRateGrid();
    void provinceEdited();
    void cityEdited();
    void refillProvinceList();
    void refillCityList();
    void safeRateEdited();
    void filterRegionBox(RegionComboBox *box, const RegionList &list);
    void afterControlRateLoaded();
    void fillControlRateGrid();
    void fillControlRateWidths();
    void fitHeight();

    RegionSelection *regions_ = nullptr;
    RegionComboBox *provinceBox_ = nullptr;
    RegionComboBox *cityBox_ = nullptr;
    QComboBox *runoffConfigBox_ = nullptr;
    QLineEdit *safeRateEdit_ = nullptr;
    QPushButton *curveButton_ = nullptr;
    QPushButton *customRateButton_ = nullptr;
    QTableWidget *controlRateGrid_ = nullptr;
    int controlRateColumn_ = 1;
    QPointer<CustomControlRateDialog> customRateEditor_;
    QString lastShownFailure_;
};

} // namespace drellow::ui
