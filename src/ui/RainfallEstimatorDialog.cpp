/*
 * Lets the user enter a rate and a rainfall, and estimates the rainfall whenever the rate text
 * changes. The pairs come from setRateTable(), which starts no estimate itself, so they should be
 * set before typing begins. OK closes the dialog without checking the entries; the caller reads
 * both texts afterwards.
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
    // The pattern limits characters, not form: "-5" is refused, while "1.2.3" and an empty field
    // pass, so a reader of the text must still check that it is a number. The edit owns the
    // validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), edit));
    return edit;
}

} // namespace

RainfallEstimatorDialog::RainfallEstimatorDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"RainfallEstimatorDialog"_s);
    setWindowTitle(u"插值估算"_s);
    Label7 = new QLabel(u"年径流总量控制率(%)："_s, this);
    Label7->setObjectName(u"Label7"_s);
    Edit1 = numberField(this, u"Edit1"_s, u"取值分为0~100"_s);
    Label8 = new QLabel(u"设计降雨量（mm）："_s, this);
    Label8->setObjectName(u"Label8"_s);
    Edit2 = numberField(this, u"Edit2"_s, u"不能小于0"_s);
    CheckBox1 = new QCheckBox(u"自动插值计算"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox1->setChecked(true);
    ButtonOK = new QPushButton(u"确定"_s, this);
    ButtonOK->setObjectName(u"ButtonOK"_s);
    ButtonOK->setDefault(true);
    ButtonCancle = new QPushButton(u"取消"_s, this);
    ButtonCancle->setObjectName(u"ButtonCancle"_s);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label7, 0, 0);
    layout->addWidget(Edit1, 0, 1);
    layout->addWidget(Label8, 1, 0);
    layout->addWidget(Edit2, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancle);
    layout->addLayout(buttons, 2, 0, 1, 2);
    resize(289, 113);

    // Edit2 has no such connection, so a rainfall typed by hand stays until an estimate for a
    // changed rate replaces it.
    connect(Edit1, &QLineEdit::textChanged, this, &RainfallEstimatorDialog::estimateRainfall);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancle, &QPushButton::clicked, this, &QDialog::reject);
}

QString RainfallEstimatorDialog::rateText() const
{
    return Edit1->text();
}

QString RainfallEstimatorDialog::rainfallText() const
{
    return Edit2->text();
}

void RainfallEstimatorDialog::estimateRainfall()
{
    // The qualified name is needed because the member function of the same name hides the free
    // one. The check box is read at each run; toggling it alone starts no estimate.
    const EstimateOutcome outcome = drellow::estimateRainfall(Edit1->text(), rateTable_, CheckBox1->isChecked());
    if (outcome.rateText) {
        // Runs the estimate again with the clamped rate.
        Edit1->setText(*outcome.rateText);
        // A changed text has already run this slot again through textChanged, and that inner run
        // dealt with the rainfall; going on would use the outcome for the old rate.
        return;
    }
    if (outcome.rainfallText)
        Edit2->setText(*outcome.rainfallText);
}

} // namespace drellow::ui
