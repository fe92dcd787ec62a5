#pragma once
// The borderless one-line editor that renames a zone in place, over the zone's title.
// One instance serves every zone panel.
#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace drellow::ui {

class TFormCalcArea;

class TFormForgroundEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFormForgroundEdit(QWidget *parent = nullptr);

    // Opens the editor at topLeft (global coordinates) with the zone's current name.
    void EditFor(TFormCalcArea *zone, const QPoint &topLeft, const QString &name);
    // Enter or the loss of focus: a non-blank text renames the zone, then the editor hides.
    void Commit();

    QLineEdit *Edit_CalcAreaName = nullptr;
    QPointer<TFormCalcArea> SenderForm;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool committing_ = false;
};

} // namespace drellow::ui
