#pragma once
// The editor of the LID facility catalog: the facility lines as a grid of name, default
// porosity, default SS removal and removal range; saving writes the facility lines only and
// makes the file the active LID catalog again.
#include <QStringList>

#include "ui/CatalogEditor.h"

namespace drellow::ui {

class LidCatalogEditor : public CatalogEditor {
    Q_OBJECT
public:
    // lidCatalog is the active catalog's lines; loading and saving replace them. The catalog is
    // loaded at once; a missing file is reported and leaves the grid empty.
    LidCatalogEditor(const QString &programFolder, QStringList &lidCatalog, QWidget *parent = nullptr);

    // Reads the file into the active catalog and the grid; false (after saying so) when the
    // file is missing or unreadable, the catalog and the grid then stay as they are.
    bool loadCatalog();
    bool save() override;

protected:
    QString addPrompt() const override;
    QStringList newRowCells(const QString &name) const override;
    QString deleteQuestion(const QString &name) const override;

private:
    QWidget *buildCommandPanel();

    QString programFolder_;
    QStringList &catalog_;
};

} // namespace drellow::ui
