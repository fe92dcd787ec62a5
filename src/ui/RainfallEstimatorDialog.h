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

    // Controls (objectNames as the users' documentation names them).
    QLabel *Label7 = nullptr;
    QLineEdit *Edit1 = nullptr;           // rate, %
    QLabel *Label8 = nullptr;
    QLineEdit *Edit2 = nullptr;           // rainfall, mm
    QCheckBox *CheckBox1 = nullptr;       // "自动插值计算"
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancle = nullptr;

private:
    void estimateRainfall();

    QStringList rateTable_;
};

} // namespace drellow::ui
