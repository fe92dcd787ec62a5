#pragma once
// The results on the right: which entry (the site or one zone) is shown, the project's place,
// the result grid (a double click copies a value) and the output buttons.
#include <QWidget>

#include "core/project.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace drellow::ui {

class ResultsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPanel(QWidget *parent = nullptr);
    // The zone list the panel shows; it must outlive the panel or be replaced first.
    void setZones(const ZoneList *zones) { zones_ = zones; }

    // One entry per zone-list record, the selection kept when it still exists.
    void refillSelector();
    // The entry names follow the records' names.
    void refreshNames();
    // The entry of a zone about to be removed; the site is shown when it was selected.
    void removeEntry(qsizetype index);
    void clearEntries();

    // The selected record's results in the value column ("-" for an empty value).
    void showSelectedResults();
    // Every value "-" but the first two rows, as a new project shows them.
    void dashValues();
    void setLocation(const QString &text);

    QPushButton *saveButton() const { return saveButton_; }

    // Wide enough for every caption of the label column and a value beside it.
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The label column as wide as its longest caption; the panel cannot get narrower than that.
    void fitLabelColumn();
    QWidget *buildSelectorBar();
    QWidget *buildButtonBar();
    void initResultGrid();

    const ZoneList *zones_ = nullptr;
    QComboBox *selector_ = nullptr;
    QLabel *location_ = nullptr;
    QTableWidget *resultGrid_ = nullptr;
    QPushButton *saveButton_ = nullptr;
};

} // namespace drellow::ui
