#pragma once
// The infiltration calculator: Wp = a × K × J × As × Ts, recomputed on every edit, with two
// reference tables behind the "?" buttons. Created afresh for every opening.
#include <array>
#include <QDialog>
#include "core/infiltration.h"
#include "ui/InfiltrationHintDialog.h"

class QLineEdit;
class QPlainTextEdit;

namespace drellow::ui {

class BalloonHint;

class InfiltrationDialog : public QDialog {
    Q_OBJECT
public:
    explicit InfiltrationDialog(QWidget *parent = nullptr);

    // Reads the six fields and shows the volume and its calculation; at the first field that is
    // not a number shows the balloon there instead and keeps the previous volume.
    void recalculate();
    // Opens the reference table modally (created on first use, owned by this window).
    void showReferenceTable(ReferenceTable table);

    QLineEdit *field(InfiltrationField which) const { return fields_[size_t(which)]; }
    BalloonHint *balloon() const { return balloon_; }
    InfiltrationHintDialog *referenceDialog() const { return hintDialog_; }

private:
    QWidget *buildInputs();
    QLineEdit *addField(const char16_t *objectName, const QString &text);

    std::array<QLineEdit *, infiltrationFieldCount> fields_{};
    QLineEdit *resultEdit_ = nullptr;
    QPlainTextEdit *processMemo_ = nullptr;
    BalloonHint *balloon_ = nullptr;
    InfiltrationHintDialog *hintDialog_ = nullptr;
};

} // namespace drellow::ui
