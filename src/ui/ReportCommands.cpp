/*
 * Connects the output menu, the template popup and two buttons of the main window to the writing
 * of reports. A calculation book or a set of tables raises the busy flag, opens the progress
 * window, recalculates, copies the project and writes the document from that copy; finish() then
 * cleans up or adds the PDF, opens the report and tells the user. The variable list needs no
 * project data and goes straight to writing and finish(). Conversions run in convertInBackground()
 * with a nested event loop, so the window keeps answering and the flag has to turn down a second
 * run.
 */
#include "ui/ReportCommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>

#include "data/options.h"
#include "core/temporary_files.h"
#include "report/office_conversion.h"
#include "report/report_progress.h"
#include "ui/FileDialog.h"
#include "ui/MainWindow.h"
#include "ui/ProgressDialog.h"
#include "ui/MessageBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

constexpr int ProgressSteps = 50;

const QString TemplateDialogTitle = u"浏览海绵城市计算书模版"_s;
const QString TemplateFilter =
    u"模版文件(*.doc;*.dot;*.docx;*.dotx;*.wps;*.wpt)|*.doc;*.dot;*.docx;*.dotx;*.wps;*.wpt|所有文件(*.*)|*.*"_s;

ReportCommands::Opener &opener()
{
    // One value for the whole process, made at the first use: what setOpener() stores holds for
    // every ReportCommands object.
    static ReportCommands::Opener current;
    return current;
}

QString &documentsFolder()
{
    static QString folder;
    return folder;
}

bool openReport(const QUrl &url)
{
    // A custom opener takes the place of the desktop's, and its result likewise decides which
    // closing message finish() shows.
    if (const auto &custom = opener())
        return custom(url);
    return QDesktopServices::openUrl(url);
}

// The progress window as the report layer sees it: each step repaints the bar and lets the
// progress window's own clicks through, so "终止" can arrive; the main window is blocked
// meanwhile (a second request would find the busy flag set anyway).
// The report's own conversions (the contents' layout) run as the window runs its others:
// with the event loop going and 终止 ending them.
struct WindowProgress final : ReportProgress {
    WindowProgress(ProgressController *progress, ReportCommands::Converter converter)
        : progress_(progress), converter_(std::move(converter))
    {
    }
    void step() override { progress_->step(); }
    bool cancelled() override { return progress_->cancelled(); }
    std::optional<QString> convert(const QString &input, const QString &format, const QString &outFolder,
                                   QString *error) override
    {
        return converter_(input, format, outFolder, error);
    }
    ProgressController *progress_;
    ReportCommands::Converter converter_;
};

// The window's report-in-progress flag for the length of one run, cleared however the run ends.
class BusyFlag {
public:
    explicit BusyFlag(MainWindow *window) : window_(window) { window_->setReportInProgress(true); }
    ~BusyFlag() { window_->setReportInProgress(false); }
    // A copy would lower the flag when it is destroyed, while the run is still going on.
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;

private:
    MainWindow *window_;
};

// A menu item of the output menu, by the name the command map gives it or by its caption.
QAction *outputMenuAction(MainWindow *window, const QString &objectName, const QString &caption)
{
    // An item found by its caption receives the object name, so that later lookups find it by
    // name. An entry that opens a submenu is never matched by caption.
    for (QAction *top : window->menuBar()->actions()) {
        QMenu *menu = top->menu();
        if (!menu || menu->title() != u"输出(&O)"_s)
            continue;
        for (QAction *action : menu->actions())
            if (action->objectName() == objectName || (!action->menu() && action->text() == caption)) {
                action->setObjectName(objectName);
                return action;
            }
    }
    return nullptr;
}

QAction *addItem(QMenu *menu, const QString &caption, int tag)
{
    // The tag tells chooseTemplate() where the template comes from: 1 to 3 are built in, BrowseTag
    // asks the user, anything higher is a file that was found. BrowseTag therefore has to stay
    // above 3, and FoundTag above BrowseTag.
    QAction *action = menu->addAction(caption);
    action->setData(tag);
    return action;
}

QAction *addSeparator(QMenu *menu, int tag)
{
    QAction *action = menu->addSeparator();
    action->setData(tag);
    return action;
}

} // namespace

ReportCommands::ReportCommands(MainWindow *window) : QObject(window), window_(window)
{
    setObjectName(u"ReportCommands"_s);

    // A popup the window already has is reused, so whatever opens it there shows these items;
    // buildTemplateMenu() empties it first.
    menu_ = window->findChild<QMenu *>(u"PopupMenuCalcBook"_s);
    if (!menu_) {
        menu_ = new QMenu(u"计算书"_s, window);
        menu_->setObjectName(u"PopupMenuCalcBook"_s);
    }
    buildTemplateMenu();
    // The found templates are listed each time the menu opens, from the button or the menu bar.
    connect(menu_, &QMenu::aboutToShow, this, &ReportCommands::rebuildTemplateItems);
    connect(menu_, &QMenu::triggered, this, &ReportCommands::templateChosen);
    menu_->menuAction()->setEnabled(true);

    // Either lookup gives null when the window has no such item; the command is then reachable
    // only by its button, if it has one.
    tablesAction_ = outputMenuAction(window, u"Menu_GenTables"_s, u"计算表格"_s);
    variablesAction_ = outputMenuAction(window, u"Menu_VarinatList"_s, u"变量列表"_s);
    if (tablesAction_) {
        tablesAction_->setEnabled(true);
        connect(tablesAction_, &QAction::triggered, this, &ReportCommands::createTables);
    }
    if (variablesAction_) {
        variablesAction_->setEnabled(true);
        connect(variablesAction_, &QAction::triggered, this, &ReportCommands::createVariableList);
    }
    addAlsoWritePdfOption();
    if (QPushButton *button = window->findChild<QPushButton *>(u"Button_GenTables"_s)) {
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, &ReportCommands::createTables);
    }
    if (QPushButton *button = window->findChild<QPushButton *>(u"Button_GenCalcBook"_s)) {
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, &ReportCommands::showTemplateMenu);
    }
}

void ReportCommands::addAlsoWritePdfOption()
{
    QMenu *output = nullptr;
    for (QAction *top : window_->menuBar()->actions())
        if (top->menu() && top->menu()->title() == u"输出(&O)"_s)
            output = top->menu();
    alsoPdfAction_ = new QAction(u"同时输出PDF"_s, this);
    alsoPdfAction_->setObjectName(u"actionAlsoWritePdf"_s);
    alsoPdfAction_->setCheckable(true);
    // Set before toggled is connected, so that loading the option does not write it back to the
    // file.
    alsoPdfAction_->setChecked(loadAlsoWritePdf(window_->optionsFile()));
    // Without an output menu the action still exists, because pdfDraftIn() asks it for its state.
    if (output) {
        output->addSeparator();
        output->addAction(alsoPdfAction_);
    }
    connect(alsoPdfAction_, &QAction::toggled, this, [this](bool on) {
        QString error;
        if (!saveAlsoWritePdf(window_->optionsFile(), on, &error))
            MessageBox::error(window_, error);
    });
}

QString ReportCommands::pdfDraftIn(const QTemporaryDir &work) const
{
    // An empty name stands for "no PDF" all the way to finish(). That is also the answer when the
    // temporary folder could not be created, so the report itself is still written.
    return alsoPdfAction_->isChecked() && work.isValid() ? work.filePath(u"report.docx"_s) : QString();
}

ReportCommands::Conversion ReportCommands::convertInBackground(const QString &input, const QString &format,
                                                               const QString &outFolder, QString *output,
                                                               QString *reason)
{
    // To its callers this is a plain call that returns when the conversion is over, yet the local
    // loop keeps timers, painting and clicks alive meanwhile. The lambda below writes into this
    // method's arguments, which is sound because the method does not return before the loop ends.
    OfficeConversion conversion;
    QEventLoop loop;
    connect(&conversion, &OfficeConversion::finished, &loop, [&](const QString &path, const QString &why) {
        *output = path;
        *reason = why;
        loop.quit();
    });
    // The receiver is the local conversion, so this connection disappears with it and a later
    // click on stop cannot reach an old conversion.
    connect(window_->progress()->dialog(), &ProgressDialog::userStopped, &conversion, &OfficeConversion::cancel);
    if (!conversion.start(input, format, outFolder, reason, OfficeConversion::DefaultTimeoutMs))
        return Conversion::Failed;
    loop.exec();
    // A path means done, a reason without a path means failed, and neither means the user stopped
    // it. Callers have to pass in empty strings, since a leftover path would count as success.
    if (!output->isEmpty())
        return Conversion::Done;
    return reason->isEmpty() ? Conversion::Stopped : Conversion::Failed;
}

ReportCommands::Conversion ReportCommands::writePdf(const QString &pdfDraft, const QString &pdfPath)
{
    // Asked first, so that a missing office program gets its own message instead of passing for a
    // failed conversion.
    if (officeProgram().isEmpty()) {
        MessageBox::error(window_, officeMissingMessage());
        return Conversion::Failed;
    }
    QString converted;
    QString reason;
    // The PDF is made beside the draft in the temporary folder and reaches its final place only
    // through publishPdf(), so a broken conversion leaves nothing next to the report.
    const Conversion result = convertInBackground(pdfDraft, u"pdf"_s, QFileInfo(pdfDraft).absolutePath(), &converted, &reason);
    // A stopped conversion passes through without a message here; finish() reports it in the
    // status bar.
    if (result == Conversion::Failed) {
        MessageBox::error(window_, pdfConversionFailure(pdfPath, reason, pdfDraft));
    } else if (result == Conversion::Done
               && !publishPdf(converted, pdfPath, &reason, {{window_->projectFileName(), u"工程文件"_s}})) {
        MessageBox::error(window_, reason);
        return Conversion::Failed;
    }
    return result;
}

void ReportCommands::buildTemplateMenu()
{
    menu_->clear();
    menu_->setToolTipsVisible(true);   // a found template's hint is its full path
    // The fixed part of the menu: none of these tags lies above BrowseTag, so
    // rebuildTemplateItems() leaves the entries alone.
    addItem(menu_, u"浏览计算书模版..."_s, BrowseTag);
    addSeparator(menu_, BrowseTag);
    for (int book = 1; book <= 3; ++book)
        addItem(menu_, builtinTemplateCaption(book), book);
    addSeparator(menu_, 0);
}

void ReportCommands::rebuildTemplateItems()
{
    // actions() returns a copy of the list, so taking items off the menu does not disturb the
    // loop.
    for (QAction *action : menu_->actions())
        if (action->data().toInt() > BrowseTag) {
            menu_->removeAction(action);
            // removeAction() only takes the item off the menu; the object itself goes once control
            // is back in the event loop.
            action->deleteLater();
        }
    for (const QString &pattern : templatePatterns())
        addTemplateMenuItems(pattern);
}

void ReportCommands::addTemplateMenuItems(const QString &pattern)
{
    for (const QString &path : findTemplates(window_->programFolder(), pattern)) {
        QAction *action = addItem(menu_, QFileInfo(path).fileName(), FoundTag);
        const QString shown = QDir::toNativeSeparators(QDir::cleanPath(path));
        // More than a hint: chooseTemplate() reads the path of a found template from this tooltip,
        // so it must remain the full path and nothing else.
        action->setToolTip(shown);
        action->setStatusTip(shown);
    }
}

void ReportCommands::showTemplateMenu()
{
    QPushButton *button = window_->findChild<QPushButton *>(u"Button_GenCalcBook"_s);
    // Opens at the lower left corner of the button, or at the mouse pointer when the window has no
    // such button.
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    menu_->popup(at);   // aboutToShow lists the found templates
}

void ReportCommands::templateChosen(QAction *item)
{
    // The busy test must come before the BusyFlag is made; a second flag object would on its way
    // out lower the flag of the run still in progress.
    if (!item || item->isSeparator() || window_->reportInProgress())
        return;
    const BusyFlag busy(window_);
    createCalculationBook(item);
}

std::optional<ReportCommands::ChosenTemplate> ReportCommands::chooseTemplate(QAction *item)
{
    // Returns nothing when the user cancels the file dialog or a built-in template cannot be
    // extracted; only the second case shows a message.
    const int tag = item->data().toInt();
    ChosenTemplate chosen;
    if (tag == BrowseTag) {
        chosen.path = FileDialog::getOpenFileName(window_, TemplateDialogTitle, TemplateFilter);
        if (chosen.path.isEmpty())
            return std::nullopt;
    } else if (tag > BrowseTag) {
        chosen.path = item->toolTip();
    } else {
        QString error;
        const auto copy = extractBuiltinTemplate(tag, &error);
        if (!copy) {
            MessageBox::error(window_, error);
            return std::nullopt;
        }
        // Noting the path as builtinCopy as well marks the file as temporary, and
        // createCalculationBook() deletes it. A template of the user's leaves that field empty and
        // is kept.
        chosen.path = chosen.builtinCopy = *copy;
        static const QString builtinNames[] = {u"模板一"_s, u"模板二"_s, u"模板三"_s};
        // The clamp keeps the index inside the three names; tag 2 gives index 1, "模板二".
        chosen.name = builtinNames[std::clamp(tag, 1, 3) - 1];
    }
    // A file from disk lends its own name with a dash in front, cut at the last dot:
    // "book.v2.docx" becomes "-book.v2".
    if (chosen.name.isEmpty())
        chosen.name = u'-' + QFileInfo(chosen.path).completeBaseName();
    return chosen;
}

std::optional<ProjectModel> ReportCommands::calculatedSnapshot()
{
    window_->recalculate();
    // A run that stopped at an invalid cell has cleared the results and pointed at the cell;
    // a report of those cleared results would only mislead.
    if (window_->lastInvalidCell())
        return std::nullopt;
    // The document is written from this copy: nothing done in the window meanwhile (a step
    // lets timers and the progress window's clicks through) can mix two states in one report.
    return window_->project();
}

void ReportCommands::createCalculationBook(QAction *item)
{
    // Asked before anything is extracted or started, so a refusal leaves nothing to undo. Any
    // answer other than OK ends the command.
    if (const QString warning = singleZoneTemplateWarning(window_->project(), item->data().toInt());
        !warning.isEmpty()
        && MessageBox::confirm(window_, warning + u"\n\n仍然使用此模版吗？"_s, QMessageBox::Warning) != QMessageBox::Ok)
        return;
    const auto chosen = chooseTemplate(item);
    if (!chosen)
        return;
    // The built-in template's copy goes however the command ends.
    const auto removeCopy = qScopeGuard([&] {
        if (!chosen->builtinCopy.isEmpty())
            QFile::remove(chosen->builtinCopy);
    });
    ProgressController *progress = window_->progress();
    progress->start(ProgressSteps);
    std::optional<ProjectModel> snapshot = calculatedSnapshot();
    if (!snapshot) {
        progress->close();
        return;
    }
    QString templatePath = chosen->path;
    // Holds the converted template and the PDF draft. It is removed with its content when this
    // method returns, so finish() has to be called from inside this scope.
    QTemporaryDir work(temporaryNameTemplate());
    // A failed conversion has shown its message already and a stopped one needs none, so only the
    // progress window is left to close.
    if (templateNeedsConversion(templatePath)) {
        const auto converted = convertTemplateInBackground(templatePath, work.path());
        if (!converted) {
            progress->close();
            return;
        }
        templatePath = *converted;
    }
    WindowProgress watcher(progress, converter());
    const QString path = newReportPath(ReportKind::CalcBook, chosen->name);
    const QString pdfDraft = pdfDraftIn(work);
    ReportOutcome outcome = writeCalcBook(*snapshot, templatePath, path, &watcher, pdfDraft);
    // The message names the template the user chose, not its converted or extracted copy.
    outcome.error = hidingFile(outcome.error, templatePath,
                               chosen->builtinCopy.isEmpty() ? chosen->path : item->text());
    finish(outcome, path, true, pdfDraft);
}

std::optional<QString> ReportCommands::convertTemplateInBackground(const QString &templatePath,
                                                                   const QString &workFolder)
{
    QString output;
    QString reason;
    if (convertInBackground(templatePath, u"docx"_s, workFolder, &output, &reason) == Conversion::Done)
        return output;
    // Both texts go in with a single arg() call, so a path that happens to contain "%2" is not
    // taken for a placeholder. No reason means the user stopped the conversion, which calls for no
    // box.
    if (!reason.isEmpty())
        MessageBox::error(window_, u"LibreOffice 无法转换模版“%1”。%2"_s.arg(QDir::toNativeSeparators(templatePath), reason));
    return std::nullopt;
}

void ReportCommands::createTables()
{
    if (window_->reportInProgress())
        return;
    const BusyFlag busy(window_);
    ProgressController *progress = window_->progress();
    progress->start(ProgressSteps);
    std::optional<ProjectModel> snapshot = calculatedSnapshot();
    if (!snapshot) {
        progress->close();
        return;
    }
    WindowProgress watcher(progress, converter());
    const QString path = newReportPath(ReportKind::Tables);
    // Must outlive the call of finish() below, which converts the draft lying in this folder.
    const QTemporaryDir work(temporaryNameTemplate());
    const QString pdfDraft = pdfDraftIn(work);
    finish(writeTablesReport(*snapshot, path, &watcher, pdfDraft), path, true, pdfDraft);
}

void ReportCommands::createVariableList()
{
    const QString path = newReportPath(ReportKind::VariableList);
    const QTemporaryDir work(temporaryNameTemplate());
    const QString pdfDraft = pdfDraftIn(work);
    // The false says that no progress window is open yet; finish() opens one itself if a PDF has
    // to be made.
    finish(writeVariableList(path, pdfDraft), path, false, pdfDraft);
}

QString ReportCommands::newReportPath(ReportKind kind, const QString &templateName) const
{
    // A project that was never saved has no file name, and its reports are named from an empty
    // project name.
    const QString project = window_->projectFileName().isEmpty()
                                ? QString() : QFileInfo(window_->projectFileName()).completeBaseName();
    return defaultReportPath(project, kind, documentsFolder(), templateName);
}

void ReportCommands::finish(const ReportOutcome &outcome, const QString &path, bool withProgress,
                            const QString &pdfDraft)
{
    ProgressController *progress = window_->progress();
    // Nothing usable was written: a cancelled run gets a line in the status bar, an error gets a
    // box, and an outcome with neither ends silently.
    if (!outcome.ok()) {
        // The name was new, so whatever lies there now is this run's unfinished output.
        if (outcome.written)
            QFile::remove(path);
        if (withProgress)
            progress->close();
        if (outcome.cancelled)
            showStatus(u"已终止，没有写入报告。"_s);
        else if (!outcome.error.isEmpty())
            MessageBox::error(window_, u"生成报告失败：%1"_s.arg(outcome.error));
        return;
    }
    QString pdfPath;
    // From here on the report is saved, and a PDF that fails or is stopped does not take it back.
    if (!pdfDraft.isEmpty()) {
        // The conversion takes seconds: the progress window stays, and its 终止 stops it too.
        if (!withProgress)
            progress->start(ProgressSteps);
        pdfPath = pdfPathBeside(path);
        const Conversion pdf = writePdf(pdfDraft, pdfPath);
        if (pdf == Conversion::Stopped) {
            progress->close();
            // The finished report still counts as the last one, though it is not opened after a
            // stop.
            lastReport_ = path;
            showStatus(u"已终止：报告已保存到“%1”，没有输出PDF。"_s.arg(QDir::toNativeSeparators(path)));
            return;
        }
        // writePdf() has told the user why; the empty path only keeps the PDF out of the closing
        // message.
        if (pdf != Conversion::Done)
            pdfPath.clear();
        // The progress window is open now even if the caller had none, so the common ending below
        // has to finish it.
        withProgress = true;
    }
    if (withProgress)
        progress->finish();
    // Said once in the status bar (the contents without page numbers), not at every report.
    if (!outcome.notice.isEmpty() && !noticesShown_.contains(outcome.notice)) {
        noticesShown_.insert(outcome.notice);
        window_->statusBar()->showMessage(outcome.notice);
    }
    lastReport_ = path;
    QString shown = QDir::toNativeSeparators(path);
    if (!pdfPath.isEmpty())
        shown += u'\n' + QDir::toNativeSeparators(pdfPath);
    // A false result says only that no program opened the file; the report is saved in both cases,
    // and the second message asks the user to open it by hand.
    if (openReport(QUrl::fromLocalFile(path)))
        MessageBox::information(window_, u"报告已保存到：\n%1"_s.arg(shown));
    else
        MessageBox::information(window_, u"报告已保存到：\n%1\n没有找到可以打开 .docx 文件的程序，请手动打开。"_s.arg(shown));
}

ReportCommands::Converter ReportCommands::converter()
{
    // Fits convertInBackground() to the shape the report layer expects. A stopped conversion
    // returns no value and an empty error, which the callee can tell from a failure by the empty
    // text. The function keeps a bare pointer to this object and must not outlive it.
    return [this](const QString &input, const QString &format, const QString &outFolder, QString *error) {
        QString output;
        QString reason;
        if (convertInBackground(input, format, outFolder, &output, &reason) == Conversion::Done)
            return std::optional<QString>(output);
        if (error)
            *error = reason;
        return std::optional<QString>();
    };
}

void ReportCommands::showStatus(const QString &text)
{
    window_->statusBar()->showMessage(text);
}

void ReportCommands::setOpener(Opener custom)
{
    // An empty function brings the desktop's own opener back.
    opener() = std::move(custom);
}

void ReportCommands::setDocumentsFolder(const QString &folder)
{
    documentsFolder() = folder;
}

ReportCommands *installReportCommands(MainWindow *window)
{
    if (!window)
        return nullptr;
    // The constructor makes the window the parent, so an earlier installation is found among its
    // direct children and returned. A second object would connect the same buttons again, and one
    // click would then ask for two reports.
    if (auto *installed = window->findChild<ReportCommands *>(QString(), Qt::FindDirectChildrenOnly))
        return installed;
    return new ReportCommands(window);
}

} // namespace drellow::ui
