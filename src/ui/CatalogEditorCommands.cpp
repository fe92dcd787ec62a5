/*
 * Runs a catalog editor modally and then passes on what changed, however the editor was closed.
 */
#include "ui/CatalogEditorCommands.h"

#include "ui/LidCatalogEditor.h"
#include "ui/MainWindow.h"
#include "ui/RunoffCatalogEditor.h"
#include "ui/ZonePanel.h"

namespace drellow::ui {

void editRunoffCatalog(MainWindow *main)
{
    QStringList names;
    int selected = 0;
    {
        // The inner block destroys the editor before adoptRunoffConfigs runs, so its results are
        // copied out first.
        RunoffCatalogEditor editor(main->programFolder(), main->project().runoffCatalog, main);
        editor.exec();
        names = editor.configNames();
        selected = editor.selectedConfigIndex();
    }
    main->adoptRunoffConfigs(names, selected);
}

void editLidCatalog(MainWindow *main)
{
    {
        LidCatalogEditor editor(main->programFolder(), main->project().lidCatalog, main);
        editor.exec();
    }
    // Zone numbers start at 1, so the count itself is valid.
    for (qsizetype i = 1; i <= main->zoneCount(); ++i)
        main->zonePanel(i)->buildLidMenu();
}

} // namespace drellow::ui
