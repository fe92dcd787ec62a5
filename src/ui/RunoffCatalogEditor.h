#pragma once
// The editor of the runoff-coefficient configurations: one configuration at a time as a grid of
// kinds (ranges, defaults, attributes, whether new zones get the kind), saved under its own or
// a new name. Loading or saving a configuration makes it the active runoff catalog.
#include <QStringList>

#include "ui/CatalogEditor.h"

class QComboBox;

namespace drellow::ui {

class AttributeListPopup;

class RunoffCatalogEditor : public CatalogEditor {
    Q_OBJECT
public:
    // runoffCatalog is the active catalog's lines; every load replaces them. The editor opens
    // on the configuration "默认".
    RunoffCatalogEditor(const QString &programFolder, QStringList &runoffCatalog, QWidget *parent = nullptr);

    // The editor's configuration box, which the main window takes over when the editor closes.
    QStringList configNames() const;
    int selectedConfigIndex() const;

    // Shows the configuration selected in the box and makes it the active catalog; a missing
    // file changes nothing.
    void loadSelectedConfig();
    // Saves the grid to the shown configuration (typedName empty) or under a typed new name
    // (its extension, if any, becomes ".txt"), then shows it again. False when nothing was
    // written: refused by the user, a cell that is not a number, or a failed write.
    bool saveConfig(const QString &typedName = {});
    // Asks for a name no configuration has and saves under it.
    void saveAs();
    bool save() override { return saveConfig(); }

    AttributeListPopup *attributePopup() const { return attributePopup_; }

protected:
    QString addPrompt() const override;
    QStringList newRowCells(const QString &name) const override;
    QString deleteQuestion(const QString &name) const override;

private:
    QWidget *buildInformationPanel();
    QWidget *buildCommandPanel();
    void chooseConfig(int index);
    void openCellEditor(int row, int column);
    void writeAttributes(const QString &text);
    bool isConfigName(const QString &name) const;

    QString programFolder_;
    QStringList &catalog_;
    QComboBox *configBox_ = nullptr;
    AttributeListPopup *attributePopup_ = nullptr;
    int attributeRow_ = -1;      // the row whose attributes the pop-up edits
    int shownConfigIndex_ = -1;  // position of the configuration in the grid (-1: none yet)
    QString shownConfigName_;
};

} // namespace drellow::ui
