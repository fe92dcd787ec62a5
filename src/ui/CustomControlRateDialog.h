#pragma once
// "自定义年径流总量控制率": the editor of the user's own control-rate table for one province and
// city. Opened pre-filled with the table on screen; on confirmation the table is saved in the
// custom control-rate file beside the program.
#include <optional>
#include <QDialog>
#include <QList>
#include <QString>

#include "data/custom_control_rates.h"

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace drellow {
class RainfallDatabase;
}

namespace drellow::ui {

class RainfallEstimatorDialog;

class CustomControlRateDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomControlRateDialog(QWidget *parent = nullptr);

    // Where the table is saved and which database the region-exists check asks; db may be null
    // or closed: the check then looks at the custom file alone.
    void setSources(const QString &programFolder, const RainfallDatabase *db);

    struct Region {
        QString province;
        QString city;
    };
    // Fills the editor (prepare), shows it modally and, when confirmed, sorts and saves the
    // table. The saved region, or nothing when cancelled or when the save failed (reported).
    std::optional<Region> editCustomControlRates(const QStringList &rateCells, const QStringList &rainfallCells,
                                                 const QString &province, const QString &city);

    // The grid from the control-rate grid on screen: rateCells keep their "%" (the last
    // character of each is dropped), rainfallCells are taken as they are.
    void prepare(const QStringList &rateCells, const QStringList &rainfallCells, const QString &province,
                 const QString &city);
    // After a confirmed showing: sorts, trims the names and saves. Nothing when the save failed.
    std::optional<Region> saveConfirmedTable();

    // The buttons' work.
    void sortColumns();
    void deleteCurrentColumn();
    void addColumnThroughEstimator();
    void confirmUnlessRegionKept();
    void fillFromDailyRainfall();

    // The data columns as typed.
    QList<RatePair> columns() const;
    int dataColumnCount() const;
    RainfallEstimatorDialog *estimator() const { return estimator_; }

private:
    void buildControls();
    void setDataColumnCount(int count);
    void setColumns(const QList<RatePair> &pairs);
    void showDataColumnCount();

    QString programFolder_;
    const RainfallDatabase *db_ = nullptr;
    RainfallEstimatorDialog *estimator_ = nullptr;

    // Controls; each keeps its name in the users' documentation as its objectName.
    QTableWidget *ratesGrid_ = nullptr;
    QLineEdit *provinceEdit_ = nullptr;
    QLineEdit *cityEdit_ = nullptr;
    QSpinBox *columnCountSpin_ = nullptr;
    QPushButton *addButton_ = nullptr;
    QPushButton *deleteButton_ = nullptr;
    QPushButton *sortButton_ = nullptr;
    QPushButton *fromDailyButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QPushButton *okButton_ = nullptr;
};

} // namespace drellow::ui
