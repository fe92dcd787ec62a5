#pragma once
// Reference tables for the infiltration calculator: soil permeability coefficients and the
// effective infiltration area of each kind of surface. Real tables with selectable text.
#include <QDialog>

class QTextBrowser;

namespace drellow::ui {

enum class ReferenceTable { SoilPermeability = 1, InfiltrationArea = 2 };

class InfiltrationHintDialog : public QDialog {
    Q_OBJECT
public:
    explicit InfiltrationHintDialog(QWidget *parent = nullptr);

    // Shows the table and sets the caption ("土壤渗透系数取值范围" / "有效渗透面积"); the
    // window is sized to the table.
    void showTable(ReferenceTable table);
    ReferenceTable currentTable() const { return current_; }
    // The table's text as the user can select and copy it.
    QString tableText() const;

private:
    QTextBrowser *view_ = nullptr;
    ReferenceTable current_ = ReferenceTable::SoilPermeability;
};

} // namespace drellow::ui
