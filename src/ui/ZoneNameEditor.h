#pragma once
// The borderless one-line editor that renames a zone in place, over the zone's title.
// One instance serves every zone panel.
#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace drellow::ui {

class ZonePanel;

class ZoneNameEditor : public QWidget {
    Q_OBJECT
public:
    explicit ZoneNameEditor(QWidget *parent = nullptr);

    // Opens the editor at topLeft (global coordinates) with the zone's current name.
    void editName(ZonePanel *zone, const QPoint &topLeft, const QString &name);
    // Enter or the loss of focus: a non-blank text renames the zone, then the editor hides.
    void commit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *nameEdit_ = nullptr;
    QPointer<ZonePanel> zone_;
    bool committing_ = false;
};

} // namespace drellow::ui
