#pragma once
// What the two catalog editors share: a grid with a header row whose data rows are the
// catalog's entries, the row commands (add with a name prompt, delete, move up and down), the
// red mark of a cell that is not a number, hints for cells too long for their column, and the
// question before unsaved edits are dropped.
#include <QDialog>
#include <QList>
#include <QStringList>

class QFontMetrics;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace drellow::ui {

class CatalogEditor : public QDialog {
    Q_OBJECT
public:
    QTableWidget *grid() const { return grid_; }
    // The data rows (header excluded), every row as many cells as the grid has columns.
    QList<QStringList> rows() const;
    // Edits made since the catalog was last loaded or saved.
    bool isModified() const { return modified_; }

    // Saves the grid to its file; false when nothing was written (refused or failed; the user
    // has been told why).
    virtual bool save() = 0;

    void addRow();
    void deleteCurrentRow();
    void moveCurrentRowUp();
    void moveCurrentRowDown();

    // Closing (the 关闭 button, the title bar, Escape) asks first when there are unsaved edits.
    void reject() override;

    // A cell's hint: its text with every "|" as a line break when it is wider than the column
    // (plus the cell's margins), else empty.
    static QString longCellHint(const QString &text, const QFontMetrics &metrics, int columnWidth);

protected:
    explicit CatalogEditor(QWidget *parent);

    // The grid with its headers and column widths; the caller places it.
    QTableWidget *createGrid(const QString &objectName, const QStringList &headers, const QList<int> &widths);
    QPushButton *addCommandButton(QHBoxLayout *bar, const QString &objectName, const QString &caption,
                                  const QString &hint = {});

    // Replaces the data rows; afterwards there are no unsaved edits.
    void showRows(const QList<QStringList> &rows);
    void setModified(bool modified) { modified_ = modified; }
    bool isShowingRows() const { return showingRows_; }
    // Set while the editor itself moves rows or marks cells: no user edits.
    bool isChangingSilently() const { return silentChange_; }

    // "是否保存修改？" when there are unsaved edits: true when the caller may go on (saved, or
    // the edits are to be dropped), false for 取消 or a save that did not happen.
    bool resolveUnsavedEdits();

    // Marks the first cell of the columns that is neither blank nor a number, says which one
    // and returns false; true when every such cell is fine.
    bool checkNumericCells(const QList<int> &columns, const QString &what);

    // Texts of the row commands, which differ between the catalogs.
    virtual QString addPrompt() const = 0;
    virtual QStringList newRowCells(const QString &name) const = 0;
    virtual QString deleteQuestion(const QString &name) const = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void exchangeRows(int first, int second);
    bool nameIsTaken(const QString &name) const;
    void clearInvalidMarks();
    void showCellHint(QEvent *event);

    QTableWidget *grid_ = nullptr;
    QList<QTableWidgetItem *> markedItems_;
    bool modified_ = false;
    bool showingRows_ = false;
    bool silentChange_ = false;
};

} // namespace drellow::ui
