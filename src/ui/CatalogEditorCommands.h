#pragma once
// The zone panel's "配置汇水面" and "配置LID设施": open a catalog editor modally, then bring
// the main window and every zone in line with the catalog it leaves behind.
namespace drellow::ui {

class MainWindow;

// After the runoff editor closes: the main window's configuration box takes the editor's items
// and selection, every zone's add-surface menu is rebuilt and the configuration switch runs.
// The switch may start a new project, which removes every zone panel, the caller's included.
void editRunoffCatalog(MainWindow *main);

// After the LID editor closes, saved or not: every zone's LID menu is rebuilt from the catalog.
void editLidCatalog(MainWindow *main);

} // namespace drellow::ui
