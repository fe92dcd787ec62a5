#pragma once
// "插值估算": asks for one control rate and its design rainfall, estimating the rainfall from
// the pairs of the table being edited while the rate is typed.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace drellow::ui {

class RainfallEstimatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit RainfallEstimatorDialog(QWidget *parent = nullptr);

    // The pairs to estimate from, "rate=rain" in ascending order of rate.
    void setRateTable(const QStringList &pairs) { rateTable_ = pairs; }
    const QStringList &rateTable() const { return rateTable_; }
    QString rateText() const;
    QString rainfallText() const;

private:
    void estimateRainfall();

    QStringList rateTable_;

    // Controls; each keeps its name in the users' documentation as its objectName.
    QLabel *rateLabel_ = nullptr;
    QLineEdit *rateEdit_ = nullptr;           // rate, %
    QLabel *rainfallLabel_ = nullptr;
    QLineEdit *rainfallEdit_ = nullptr;           // rainfall, mm
    QCheckBox *autoEstimateCheck_ = nullptr;       // "自动插值计算"
    QPushButton *okButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
};

} // namespace drellow::ui
