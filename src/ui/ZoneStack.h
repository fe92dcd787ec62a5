#pragma once
// The zones of the project, one panel each, stacked in a scroll area under the "汇水分区" bar
// with its "添加新汇水分区" button. Panel i (1..n) shows zone record i of the project.
#include <vector>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace drellow::ui {

class MainWindow;
class ZoneNameEditor;
class ZonePanel;

class ZoneStack : public QWidget {
    Q_OBJECT
public:
    ZoneStack(MainWindow *main, QWidget *parent);
    ~ZoneStack() override;

    // A new panel at the end of the stack (its record must exist first).
    ZonePanel *appendPanel();
    // The panel leaves the stack now and is deleted once control returns to the event loop
    // (a panel's own button or menu may be asking).
    void removePanel(ZonePanel *panel);
    void removeAll();
    // Many panels coming or going in a row (opening a project, removeAll): between begin and
    // end the zone area is hidden, so the panels are laid out and shown once at the end instead
    // of each relaying out the others. Pairs may nest; the outermost end shows the area again.
    void beginBulkChange();
    void endBulkChange();

    qsizetype count() const { return qsizetype(panels_.size()); }
    ZonePanel *panel(qsizetype index) const;   // 1..n, null outside
    qsizetype indexOf(const ZonePanel *panel) const;   // 1..n, -1 when not in the stack
    const std::vector<ZonePanel *> &panels() const { return panels_; }

    void foldAll(bool fold);
    void refreshTitles();
    void rebuildRunoffMenus();
    void setPsiColumnShown(bool shown);
    void clearInvalidMarks();
    void scrollToNewPanel(ZonePanel *panel);
    void ensureVisible(QWidget *widget);
    // Brings the panels' sizes and the scroll area's range up to date now, from the layouts'
    // own requests only (no input is handled), so a panel just folded or unfolded can be
    // scrolled to at once.
    void settleLayout();

    // The one in-place name editor every panel uses.
    ZoneNameEditor *nameEditor();
    void hideNameEditor();

signals:
    void addZoneRequested();
    // A panel joined the stack (its grids are set up by the window afterwards).
    void panelAdded(ZonePanel *panel);

private:
    MainWindow *main_;
    QScrollArea *scrollArea_ = nullptr;
    QVBoxLayout *zoneLayout_ = nullptr;
    std::vector<ZonePanel *> panels_;
    QPointer<ZoneNameEditor> nameEditor_;
    int bulkDepth_ = 0;
    bool shownBeforeBulk_ = false;   // the zone area was shown when the outermost change began
};

} // namespace drellow::ui
