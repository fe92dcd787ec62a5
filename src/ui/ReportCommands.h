#pragma once
// The report commands of the main window: "计算表格", the "计算书" template menu and
// "变量列表". Each writes a .docx into the user's documents folder under "Drellow报告/",
// tells the user where, and opens it with the desktop's handler for .docx files. With the
// remembered option "同时输出PDF" (output menu, options.ini) a PDF made by LibreOffice is
// written beside the .docx.
// The commands attach themselves to an existing main window (installReportCommands), so the
// window needs to know nothing about them.
#include <functional>
#include <optional>
#include <QObject>
#include <QSet>
#include <QString>

#include "report/report_commands.h"

class QAction;
class QTemporaryDir;
class QMenu;
class QUrl;

namespace drellow::ui {

class MainWindow;

class ReportCommands : public QObject {
    Q_OBJECT
public:
    // A conversion by LibreOffice as the report layer asks for one (ReportProgress::convert).
    using Converter = std::function<std::optional<QString>(const QString &input, const QString &format,
                                                           const QString &outFolder, QString *error)>;

    // Tags of the template menu's items.
    static constexpr int BrowseTag = 100;     // "浏览计算书模版..." and the separator after it
    static constexpr int FoundTag = 101;      // a template found in or below the program folder

    explicit ReportCommands(MainWindow *window);

    // "计算表格" (button and menu item).
    void createTables();
    // The button "计算书": the template menu at the button's bottom-left corner.
    void showTemplateMenu();
    // Drops the found-template items and lists the program folder's templates afresh.
    void rebuildTemplateItems();
    void addTemplateMenuItems(const QString &pattern);
    // Any template item: nothing while a report is being written.
    void templateChosen(QAction *item);
    // "变量列表".
    void createVariableList();

    QMenu *templateMenu() const { return menu_; }
    QAction *tablesAction() const { return tablesAction_; }
    QAction *variableListAction() const { return variablesAction_; }
    // "同时输出PDF": checkable, remembered in options.ini.
    QAction *alsoWritePdfAction() const { return alsoPdfAction_; }
    // The last report written completely (empty before the first).
    QString lastReportPath() const { return lastReport_; }

    // --- test seams ---
    // How a finished report is opened; the default is QDesktopServices::openUrl.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);   // an empty function restores the default
    // The folder that stands for the user's documents folder; empty restores the usual one.
    static void setDocumentsFolder(const QString &folder);

private:
    struct ChosenTemplate {
        QString path;
        QString builtinCopy;   // the extracted copy of a built-in template, removed after use
        QString name;          // after "计算书" in the report's name: "模板一", "-" + a file's base name
    };
    void buildTemplateMenu();
    // The template an item of the menu stands for; nothing when the user cancels or the
    // built-in template cannot be extracted (the reason shown).
    std::optional<ChosenTemplate> chooseTemplate(QAction *item);
    // Runs the calculation and copies the project it leaves; nothing when the run stopped at an
    // invalid cell. Reports are written from the copy, never from the window's live project.
    std::optional<ProjectModel> calculatedSnapshot();
    void createCalculationBook(QAction *item);
    // A .doc/.wps template converted in the background while the progress window shows:
    // the window stays responsive and 终止 ends the office program with all it started.
    // Nothing when stopped or failed (the reason shown).
    std::optional<QString> convertTemplateInBackground(const QString &templatePath, const QString &workFolder);
    // input converted by LibreOffice into outFolder while the window's event loop runs; the
    // progress window's 终止 ends the office program's whole process group.
    enum class Conversion { Done, Stopped, Failed };
    Conversion convertInBackground(const QString &input, const QString &format, const QString &outFolder,
                                   QString *output, QString *reason);
    QString newReportPath(ReportKind kind, const QString &templateName = QString()) const;
    // convertInBackground as the report layer asks for it (ReportProgress::convert).
    Converter converter();
    // Common end of every command: a complete file is opened and its path shown, with the PDF
    // made of pdfDraft beside it when one was asked for; anything less is removed and the
    // reason shown. A stop says in the status bar what was and was not written.
    void finish(const ReportOutcome &outcome, const QString &path, bool withProgress,
                const QString &pdfDraft = QString());
    void addAlsoWritePdfOption();
    // Where a command writes its PDF draft: in work when "同时输出PDF" is on, else empty.
    QString pdfDraftIn(const QTemporaryDir &work) const;
    // pdfDraft converted and written to pdfPath (a failure's reason shown).
    Conversion writePdf(const QString &pdfDraft, const QString &pdfPath);
    void showStatus(const QString &text);

    MainWindow *window_;
    QMenu *menu_ = nullptr;
    QAction *tablesAction_ = nullptr;
    QAction *variablesAction_ = nullptr;
    QAction *alsoPdfAction_ = nullptr;
    QString lastReport_;
    QSet<QString> noticesShown_;   // notices of written reports already in the status bar
};

// Enables the window's report button and menu items and connects them; a second call returns
// the commands already installed.
ReportCommands *installReportCommands(MainWindow *window);

} // namespace drellow::ui
