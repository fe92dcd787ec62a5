/*
 * Lays out two number fields, a check box and two buttons, and fills the rainfall field while the
 * rate is typed. Each change of the rate text calls estimateRainfall(), which hands the text, the
 * table and the state of the check box to the estimator and writes back what it returns.
 * setRateTable() must come before the typing, since a new table alone starts no estimate. After
 * accept() the caller reads both texts as they stand.
 */
#include "RainfallEstimatorDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "data/estimator.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

// Digits and the decimal point only; a validator refuses pasted text as well as typed keys.
QLineEdit *numberField(QWidget *parent, const QString &objectName, const QString &placeholder)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    // The pattern limits the characters, not their order: "1.2.3" and an empty text pass too, so a
    // reader of the field cannot count on a number.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), edit));
    return edit;
}

} // namespace

RainfallEstimatorDialog::RainfallEstimatorDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"RainfallEstimatorDialog"_s);
    setWindowTitle(u"插值估算"_s);
    rateLabel_ = new QLabel(u"年径流总量控制率(%)："_s, this);
    rateLabel_->setObjectName(u"Label7"_s);
    rateEdit_ = numberField(this, u"Edit1"_s, u"取值分为0~100"_s);
    rainfallLabel_ = new QLabel(u"设计降雨量（mm）："_s, this);
    rainfallLabel_->setObjectName(u"Label8"_s);
    rainfallEdit_ = numberField(this, u"Edit2"_s, u"不能小于0"_s);
    autoEstimateCheck_ = new QCheckBox(u"自动插值计算"_s, this);
    autoEstimateCheck_->setObjectName(u"CheckBox1"_s);
    autoEstimateCheck_->setChecked(true);
    okButton_ = new QPushButton(u"确定"_s, this);
    okButton_->setObjectName(u"ButtonOK"_s);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(u"取消"_s, this);
    cancelButton_->setObjectName(u"ButtonCancle"_s);

    auto *layout = new QGridLayout(this);
    layout->addWidget(rateLabel_, 0, 0);
    layout->addWidget(rateEdit_, 0, 1);
    layout->addWidget(rainfallLabel_, 1, 0);
    layout->addWidget(rainfallEdit_, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(autoEstimateCheck_);
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons, 2, 0, 1, 2);
    resize(289, 113);

    connect(rateEdit_, &QLineEdit::textChanged, this, &RainfallEstimatorDialog::estimateRainfall);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

QString RainfallEstimatorDialog::rateText() const
{
    return rateEdit_->text();
}

QString RainfallEstimatorDialog::rainfallText() const
{
    return rainfallEdit_->text();
}

void RainfallEstimatorDialog::estimateRainfall()
{
    const EstimateOutcome outcome = drellow::estimateRainfall(rateEdit_->text(), rateTable_, autoEstimateCheck_->isChecked());
    if (outcome.rateText) {
        // Runs the estimate again with the clamped rate.
        rateEdit_->setText(*outcome.rateText);
        // setText() has already run this method for the new text through textChanged and filled
        // the rainfall; the rest of this outcome belongs to the text just replaced.
        return;
    }
    if (outcome.rainfallText)
        rainfallEdit_->setText(*outcome.rainfallText);
}

} // namespace drellow::ui
