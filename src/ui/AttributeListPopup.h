#pragma once
// The check list that edits a kind's attributes: a borderless pop-up placed under the cell,
// whose checked names, in list order, go back into the cell when it closes.
#include <QFrame>
#include <QRect>
#include <QStringList>

class QListWidget;

namespace drellow::ui {

class AttributeListPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int PopupHeight = 115;
    static constexpr int ItemHeight = 18;

    AttributeListPopup(const QStringList &names, QWidget *parent = nullptr);

    // Places the pop-up 1 pixel below the cell (global coordinates), as wide as the cell,
    // checks the names the cell text lists ("|"-separated, trimmed, unknown names ignored),
    // shows it on top and gives it the focus.
    void showBelow(const QRect &globalCell, const QString &cellText);

    // The checked names in list order joined by "|"; empty when none is checked.
    QString checkedText() const;
    void setChecked(const QString &name, bool checked);
    QListWidget *list() const { return list_; }

signals:
    // The pop-up went away (focus lost, a click elsewhere, Escape); text is checkedText().
    void closed(const QString &text);

protected:
    void hideEvent(QHideEvent *event) override;
    // Escape and Enter close the pop-up (and so write the cell), as a click elsewhere does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QListWidget *list_ = nullptr;
};

} // namespace drellow::ui
