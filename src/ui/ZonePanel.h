#pragma once
// The zone panel: the zone's title bar, its runoff-surface grid and its LID facility grid,
// with the catalog menus, folding, renaming, deleting, row deletion and the automatic
// relation between a surface and the facility of the same name.
#include <QFrame>
#include <QPoint>

#include "core/calculation.h"
#include "core/zone_records.h"

class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;
class QToolButton;
class QWidget;

namespace drellow::ui {

class MainWindow;

class ZonePanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int TitleHeight = 25;
    static constexpr int FoldedHeight = TitleHeight + 2;
    static constexpr int UnfoldedHeight = TitleHeight + 500;
    static constexpr int CreatedHeight = 449;
    static constexpr int RunoffDeleteColumn = RunoffDelete;
    static constexpr int LidDeleteColumn = LidDelete;

    ZonePanel(MainWindow *main, QWidget *parent);

    // The zone the panel shows, by its key in the project's zone list (its identity: renames
    // keep it, deleting other zones does not shift it).
    void setZoneKey(const QString &key) { zoneKey_ = key; }
    const QString &zoneKey() const { return zoneKey_; }
    // The zone's record; null once the zone has left the project (its panel goes a moment later).
    ZoneRecord *record();
    qsizetype zoneIndex() const;   // 1..n, -1 when the zone has left the project

    void addRunoffRow(int id);
    void addLidRow(int id);
    void rename(const QString &name);

    // --- used by the main window ---
    void setupGrids(bool showPsi);
    void rebuildRunoffMenu();          // this zone's add-surface menu only
    void buildLidMenu();
    void addDefaultSurfaces();
    void updateTitle();                // "(i)name"
    // The title as shown, which an undo step keeps and gives back as it was.
    QString titleText() const;
    void setTitleText(const QString &text);
    // The split between the surface grid and the facility grid (kept with the window's placement).
    QSplitter *gridSplitter() const { return splitter_; }
    void setPsiColumnShown(bool shown);
    // The keyboard to the first surface's area, the cell a new zone is filled in from.
    void focusFirstAreaCell();
    void setFolded(bool folded);
    bool isFolded() const { return height() <= FoldedHeight; }

    // The run's row source: the grids' data rows into the record (cells joined with the
    // grid's quoting), and afterwards the computed storage volumes back into the LID grid.
    void copyGridsInto(ZoneRecord &record) const;
    void writeStorageVolumes(const ZoneRecord &record);
    void setRunoffRows(const QList<QStringList> &rows);   // each row as its cells
    void setLidRows(const QList<QStringList> &rows);

    QTableWidget *grid(GridTable table) const;
    // The transient red mark of an invalid cell; cleared by the next run.
    void markInvalidCell(GridTable table, int dataRow, int column);
    // The cell a run stopped at, made current without opening its editor, and marked.
    void selectInvalidCell(GridTable table, int dataRow, int column);
    void clearInvalidMark();

    // --- handlers ---
    void toggleFolded();
    void startRenaming();
    void askDeleteZone();
    void showRunoffMenu();
    void showLidMenu();
    // Deletion through the delete column: question, related rows, the row, a run.
    void askDeleteRow(GridTable table, int dataRow);
    // The areas of same-named rows of the other grid follow the areas of this grid.
    void copyRelatedAreas(GridTable from);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTitle();
    QWidget *buildHalf(GridTable table);
    void gridKeyReleased(GridTable table);
    void buildTitleMenu();
    void setupGridBehaviour(QTableWidget *grid, GridTable table);
    void gridCurrentCellChanged(GridTable table, int row, int column);
    void gridCellClicked(GridTable table, int row, int column);
    QString runoffHint(int row, int column) const;

    MainWindow *main_;
    QString zoneKey_;
    // Controls; their objectNames are the names the users' documentation gives them.
    QFrame *titleBar_ = nullptr;
    QLabel *nameLabel_ = nullptr;
    QToolButton *closeButton_ = nullptr;
    QTableWidget *runoffGrid_ = nullptr;
    QTableWidget *lidGrid_ = nullptr;
    QSplitter *splitter_ = nullptr;
    QPushButton *addRunoffButton_ = nullptr;
    QPushButton *addLidButton_ = nullptr;
    QMenu *titleMenu_ = nullptr;
    QMenu *runoffMenu_ = nullptr;
    QMenu *lidMenu_ = nullptr;
    QWidget *body_ = nullptr;
    // Set between a mouse press on a grid and its release: the click, not the selection
    // change, asks the delete question then.
    bool mouseDownInGrid_ = false;
    bool deletingRow_ = false;
    QTableWidget *markedGrid_ = nullptr;
    int markedRow_ = -1;
    int markedColumn_ = -1;
    // Interactive sizing from the bottom edge.
    bool sizing_ = false;
    int sizingStartY_ = 0;
    int sizingStartHeight_ = 0;
};

} // namespace drellow::ui
