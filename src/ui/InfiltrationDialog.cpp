/*
 * Lays out the calculator and keeps its result in step with the input fields. A text change in any
 * field runs recalculate, which hands all the texts to calculateInfiltration and shows the outcome
 * as a volume with its working, or as a balloon at the field that was refused. The fields_ array
 * ties this together: it is filled by position and read through InfiltrationField. The "?" buttons
 * open a single reference dialog that is created on first use and then kept.
 */
#include "ui/InfiltrationDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "ui/BalloonHint.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

InfiltrationDialog::InfiltrationDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"FormInfiltration"_s);
    setWindowTitle(u"渗透量计算"_s);
    balloon_ = new BalloonHint(this);

    auto *formula = new QPlainTextEdit(this);
    formula->setObjectName(u"Memo1"_s);
    formula->setReadOnly(true);
    formula->setPlainText(infiltrationFormulaLines().join(u'\n'));
    // Wide enough for this formula line in the window's font, with 24 pixels to spare for the
    // frame and margins.
    formula->setMinimumWidth(fontMetrics().horizontalAdvance(u"   a--综合安全系数，一般取0.5~0.8；"_s) + 24);

    processMemo_ = new QPlainTextEdit(this);
    processMemo_->setObjectName(u"Memo_Result"_s);
    processMemo_->setReadOnly(true);
    processMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    processMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *top = new QHBoxLayout;
    top->addWidget(formula);
    top->addWidget(buildInputs());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(processMemo_);

    // Needed for the first result: each field gets its default text before its textChanged signal
    // is connected, so building the fields calculates nothing.
    recalculate();
    setFixedSize(sizeHint());
}

// The field starts as a child of the dialog; adding it to a layout in buildInputs moves it to that
// layout's widget.
QLineEdit *InfiltrationDialog::addField(const char16_t *objectName, const QString &text)
{
    auto *edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromUtf16(objectName));
    // Latin digits only: no input method composing Chinese characters into the number.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferLatin);
    connect(edit, &QLineEdit::textChanged, this, &InfiltrationDialog::recalculate);
    return edit;
}

QWidget *InfiltrationDialog::buildInputs()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    const auto defaults = infiltrationDefaults();
    // The order must agree with infiltrationDefaults() and with the values of InfiltrationField,
    // because one index picks the name, the default and the slot in fields_. Swapping two entries
    // would put a default under the wrong caption.
    const char16_t *names[] = {u"Edit_a", u"Edit_K1", u"Edit_K2", u"Edit_J", u"Edit_As", u"Edit_Ts"};
    for (int i = 0; i < infiltrationFieldCount; ++i)
        fields_[size_t(i)] = addField(names[i], defaults[size_t(i)]);

    auto label = [box](const QString &text) { return new QLabel(text, box); };
    auto unitRow = [&](int row, const QString &caption, QWidget *editor, const QString &unit) {
        grid->addWidget(label(caption), row, 0);
        grid->addWidget(editor, row, 1);
        if (!unit.isEmpty())
            grid->addWidget(label(unit), row, 2);
    };
    unitRow(0, u"安全系数a："_s, field(InfiltrationField::SafetyFactor), {});

    // K = mantissa ×10^exponent, the exponent raised like a superscript.
    auto *kBox = new QWidget(box);
    auto *k = new QHBoxLayout(kBox);
    k->setContentsMargins(0, 0, 0, 0);
    k->setSpacing(2);
    QLineEdit *exponent = field(InfiltrationField::PermeabilityExponent);
    exponent->setMaximumWidth(fontMetrics().horizontalAdvance(u"-00000"_s) + 10);
    k->addWidget(field(InfiltrationField::PermeabilityMantissa), 1);
    k->addWidget(label(u"×10"_s), 0, Qt::AlignBottom);
    k->addWidget(exponent, 0, Qt::AlignTop);
    k->addWidget(label(u"m/s"_s), 0, Qt::AlignBottom);
    // Half as much again as the field's own height, so 24 pixels become 36. The exponent, aligned
    // to the top, then stands higher than the "×10" and "m/s" labels aligned to the bottom.
    kBox->setMinimumHeight(exponent->sizeHint().height() * 3 / 2);
    grid->addWidget(label(u"渗透系数K："_s), 1, 0);
    // Spans the editor and unit columns, since this row carries its unit inside kBox.
    grid->addWidget(kBox, 1, 1, 1, 2);
    auto *kInfo = new QPushButton(u"?"_s, box);
    kInfo->setObjectName(u"Button_K_Info"_s);
    kInfo->setFixedWidth(28);
    grid->addWidget(kInfo, 1, 3);

    unitRow(2, u"水力坡降J："_s, field(InfiltrationField::HydraulicGradient), {});
    unitRow(3, u"渗透面积As："_s, field(InfiltrationField::Area), u"m2"_s);
    auto *areaInfo = new QPushButton(u"?"_s, box);
    areaInfo->setObjectName(u"Button1"_s);
    areaInfo->setFixedWidth(28);
    grid->addWidget(areaInfo, 3, 3);
    unitRow(4, u"渗透时间Ts："_s, field(InfiltrationField::Duration), u"s"_s);

    resultEdit_ = new QLineEdit(box);
    resultEdit_->setObjectName(u"Edit_Result"_s);
    resultEdit_->setReadOnly(true);
    QFont bold = resultEdit_->font();
    bold.setBold(true);
    resultEdit_->setFont(bold);
    resultEdit_->setStyleSheet(u"color: red;"_s);
    unitRow(5, u"渗透量Wp："_s, resultEdit_, u"m3"_s);
    // Row 6 holds no widget and takes up spare height, which keeps the rows above together.
    grid->setRowStretch(6, 1);

    connect(kInfo, &QPushButton::clicked, this,
            [this] { showReferenceTable(ReferenceTable::SoilPermeability); });
    connect(areaInfo, &QPushButton::clicked, this,
            [this] { showReferenceTable(ReferenceTable::InfiltrationArea); });
    return box;
}

void InfiltrationDialog::recalculate()
{
    std::array<QString, infiltrationFieldCount> texts;
    for (int i = 0; i < infiltrationFieldCount; ++i) {
        if (!fields_[size_t(i)])
            return;   // still being built
        texts[size_t(i)] = fields_[size_t(i)]->text();
    }
    const InfiltrationOutcome outcome = calculateInfiltration(texts);
    switch (outcome.status) {
    // An overflow leaves everything alone, including a balloon that is already showing.
    case InfiltrationOutcome::Status::Overflow:
        return;   // nothing sensible to show; the window stays as it was
    // The working is cleared because it no longer matches the input, while resultEdit_ keeps the
    // last volume. Focus moves to the refused field even if another one was being edited, and its
    // rectangle is converted to screen coordinates for the balloon.
    case InfiltrationOutcome::Status::InvalidField: {
        processMemo_->clear();
        QLineEdit *bad = field(outcome.invalidField);
        bad->setFocus();
        balloon_->showHint(QRect(bad->mapToGlobal(QPoint(0, 0)), bad->size()), outcome.message(), 5000);
        return;
    }
    case InfiltrationOutcome::Status::Ok:
        break;
    }
    // Reached only with valid input, so a balloon left from an earlier refusal is taken down here.
    balloon_->hideHint();
    processMemo_->setPlainText(outcome.processLines.join(u'\n'));
    resultEdit_->setText(outcome.volumeText);
}

void InfiltrationDialog::showReferenceTable(ReferenceTable table)
{
    // The dialog is reused, so its table, caption and size are set by showTable before exec()
    // makes it visible.
    if (!hintDialog_)
        hintDialog_ = new InfiltrationHintDialog(this);
    hintDialog_->showTable(table);
    hintDialog_->exec();
}

} // namespace drellow::ui
