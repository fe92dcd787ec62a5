// The report commands on a real main window: documents written into a private documents
// folder and read back with python-docx, the template menu, the busy flag and "终止".
#include <algorithm>
#include <memory>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QWindow>
#include <QTimer>
#include <QUrl>

#include "core/input_limits.h"
#include "core/pipelist.h"
#include "core/temporary_files.h"
#include "core/textfile.h"
#include "core/zone_records.h"
#include "data/project_file.h"
#include "report/contents_pages.h"
#include "report/report_commands.h"
#include "ui/FileDialog.h"
#include "ui/MainWindow.h"
#include "ui/ProgressDialog.h"
#include "ui/MessageBox.h"
#include "ui/ProjectCommands.h"
#include "ui/ReportCommands.h"
#include "ui/GridCells.h"
#include "ui/ZonePanel.h"
#include "docx_checks.h"
#include "named_control.h"
#include "stand_in_office.h"
#include "ui_test_switches.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

// The PDF a report's name gives when nothing of that name was there before.
QString pdfNamedLike(const QString &docx)
{
    const QFileInfo info(docx);
    return info.dir().filePath(info.completeBaseName() + u".pdf"_s);
}

using drellow::testing::DocxText;
using drellow::testing::readDocxText;

bool copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QFile::copy(from, to);
}

QString runoffRow(const QString &kind, const QString &phi, const QString &area)
{
    return joinLoose({kind, phi, phi, area, QString()});
}

QString lidRow(const QString &name, const QString &area, const QString &depth)
{
    return joinLoose({name, area, area, depth, u"100"_s, u"60"_s, u"100"_s, u"0"_s, QString()});
}

// Two zones in 湖北-武汉.
QStringList twoZoneProject()
{
    return {u"SIGN="_s + projectSignature(), u"DATA_VERSION=1.00"_s, u"省=湖北"_s, u"市=武汉"_s,
            u"径流系数配置文件=默认"_s, u"安全系数=100"_s, u"年径流总量控制率=85%"_s,
            u"汇水分区个数=2"_s,
            u"1-分区名称=屋面区"_s,
            u"1-径流系数="_s + joinLoose({runoffRow(u"硬屋面"_s, u"0.9"_s, u"1000"_s)}),
            u"1-LID设施="_s + joinLoose({lidRow(u"雨水罐"_s, u"10"_s, u"2"_s)}),
            u"2-分区名称=绿地区"_s,
            u"2-径流系数="_s + joinLoose({runoffRow(u"绿地"_s, u"0.15"_s, u"2000"_s),
                                          runoffRow(u"下沉式绿地"_s, u"0.15"_s, u"500"_s)}),
            u"2-LID设施="_s + joinLoose({lidRow(u"下沉式绿地"_s, u"500"_s, u"0.1"_s)})};
}

class ReportCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && userDir.isValid() && documentsDir.isValid());
        const QDir built(QStringLiteral(DRELLOW_PROGRAM_FOLDER));
        for (const QString &file : {u"LID设施定义.txt"_s, u"汇水面种类和径流系数/默认.txt"_s})
            ASSERT_TRUE(copyFile(built.filePath(file), QDir(programDir.path()).filePath(file)));
        window = std::make_unique<MainWindow>(StartupFolders{programDir.path(), userDir.path()});
        ASSERT_FALSE(window->startupFailed());
        commands = installReportCommands(window.get());
        ASSERT_NE(commands, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

        const QString project = QDir(userDir.path()).filePath(u"工程.txt"_s);
        ASSERT_TRUE(writeTextFile(project, twoZoneProject()));
        ASSERT_TRUE(window->projectCommands().openProjectFile(project));
        ASSERT_EQ(window->zoneCount(), 2);
        MessageBox::clearShown();
    }

    void TearDown() override
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every file under "Drellow报告" of the documents folder.
    QStringList reports() const
    {
        QStringList files;
        QDirIterator it(QDir(documentsDir.path()).filePath(u"Drellow报告"_s), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        return files;
    }

    QAction *templateItem(const QString &caption) const
    {
        for (QAction *action : commands->templateMenu()->actions())
            if (action->text() == caption)
                return action;
        return nullptr;
    }

    QStringList menuCaptions() const
    {
        QStringList captions;
        for (QAction *action : commands->templateMenu()->actions())
            captions.append(action->isSeparator() ? u"-"_s : action->text());
        return captions;
    }

    // The template menu as the button opens it; closed again before returning.
    QStringList captionsFromButton()
    {
        QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenCalcBook"), Qt::LeftButton);
        EXPECT_TRUE(commands->templateMenu()->isVisible());
        const QStringList captions = menuCaptions();
        commands->templateMenu()->hide();
        return captions;
    }

    MessageBoxTestMode messageBoxes;
    FileDialogTestMode fileDialogs;
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    QTemporaryDir documentsDir;
    ReportDocumentsFolder documents{documentsDir.path()};
    OpenerOverride<ReportCommands> opener{[this](const QUrl &url) {
        opened.append(url.toLocalFile());
        return true;
    }};
    QStringList opened;
    std::unique_ptr<MainWindow> window;
    ReportCommands *commands = nullptr;
};

TEST_F(ReportCommandsTest, TablesOfATwoZoneProjectAreWrittenOpenedAndAnnounced)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    ASSERT_TRUE(named<QPushButton>(window.get(), "Button_GenTables")->isEnabled());
    ASSERT_NE(commands->tablesAction(), nullptr);
    EXPECT_TRUE(commands->tablesAction()->isEnabled());

    QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenTables"), Qt::LeftButton);
    const QStringList files = reports();
    ASSERT_EQ(files.size(), 1);
    const QString path = files.constFirst();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"工程-计算表格-"_s)) << path.toStdString();
    EXPECT_TRUE(path.endsWith(u".docx"_s));
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(commands->lastReportPath(), path);
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constFirst().caption, u"信息"_s);
    EXPECT_TRUE(MessageBox::shown().constFirst().text.contains(QDir::toNativeSeparators(path)));
    EXPECT_FALSE(window->reportInProgress());

    // Summary (5 tables) and sections 0, 1, 2 of 4 tables each; every marker filled.
    const DocxText text = readDocxText(path);
    ASSERT_TRUE(text.read);
    EXPECT_EQ(text.tables, 5 + 3 * 4);
    for (const QString &heading : {u"**************** 整个地块 *****************"_s,
                                   u"**************** 屋面区 *****************"_s,
                                   u"**************** 绿地区 *****************"_s})
        EXPECT_TRUE(text.lines.contains(heading)) << heading.toStdString();
    EXPECT_FALSE(text.lines.join(u'\n').contains(u"【*"_s));

    // The menu item runs the same command into a new file.
    commands->tablesAction()->trigger();
    EXPECT_EQ(reports().size(), 2);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(ReportCommandsTest, BusyFlagTurnsASecondRequestIntoNothing)
{
    // A click that arrives while the first run processes messages during a progress step.
    bool clickedDuringRun = false;
    QTimer::singleShot(0, window.get(), [&] {
        clickedDuringRun = window->reportInProgress();
        QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenTables"), Qt::LeftButton);
        templateItem(builtinTemplateCaption(1))->trigger();
    });
    QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenTables"), Qt::LeftButton);
    EXPECT_TRUE(clickedDuringRun);
    EXPECT_EQ(reports().size(), 1);
    EXPECT_EQ(MessageBox::shown().size(), 1);
    EXPECT_FALSE(window->reportInProgress());

    // A flag set by someone else is left to them.
    window->setReportInProgress(true);
    QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenTables"), Qt::LeftButton);
    templateItem(builtinTemplateCaption(2))->trigger();
    EXPECT_EQ(reports().size(), 1);
    EXPECT_TRUE(window->reportInProgress());
    // The variable list has no guard.
    commands->variableListAction()->trigger();
    EXPECT_EQ(reports().size(), 2);
}

TEST_F(ReportCommandsTest, StopInTheProgressWindowLeavesNoFile)
{
    ProgressDialog *progressWindow = window->progress()->dialog();
    auto stopSoon = [&] {
        QTimer::singleShot(0, window.get(), [&] {
            ASSERT_TRUE(progressWindow->isVisible());
            QTest::mouseClick(progressWindow->stopButton(), Qt::LeftButton);
        });
    };

    stopSoon();
    QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenTables"), Qt::LeftButton);
    EXPECT_TRUE(window->progress()->cancelled());
    EXPECT_TRUE(reports().isEmpty());

    stopSoon();
    templateItem(builtinTemplateCaption(1))->trigger();
    EXPECT_TRUE(window->progress()->cancelled());
    EXPECT_TRUE(reports().isEmpty());

    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(MessageBox::shown().isEmpty());
    EXPECT_FALSE(window->reportInProgress());
    EXPECT_FALSE(progressWindow->isVisible());
}

TEST_F(ReportCommandsTest, TemplateMenuListsBuiltInAndFoundTemplates)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    const QDir program(programDir.path());
    QString error;
    const auto builtin = extractBuiltinTemplate(1, &error);
    ASSERT_TRUE(builtin) << error.toStdString();
    ASSERT_TRUE(copyFile(*builtin, program.filePath(u"甲.docx"_s)));
    QFile::remove(*builtin);
    for (const QString &name : {u"模版/乙.doc"_s, u"模版/深/丙.DOTX"_s, u"模版/坏.docx"_s, u"丁.docx.bak"_s,
                                u"说明.txt"_s}) {
        QDir().mkpath(QFileInfo(program.filePath(name)).absolutePath());
        QFile file(program.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a document");
    }

    const QStringList fixed{u"浏览计算书模版..."_s, u"-"_s, u"模板一[通用、多分区]"_s, u"模板二[湖南长沙、单分区]"_s,
                            u"模板三[广东深圳、多分区]"_s, u"-"_s};
    // Patterns in order (*.doc, *.docx, *.dotx), each matched exactly, subfolders included.
    // The listing order within one pattern is the file system's.
    auto sortedDocx = [](QStringList captions) {
        if (captions.size() > 9)
            std::sort(captions.begin() + 7, captions.begin() + 9);
        return captions;
    };
    const QStringList expected = fixed + QStringList{u"乙.doc"_s, u"坏.docx"_s, u"甲.docx"_s, u"丙.DOTX"_s};
    EXPECT_EQ(sortedDocx(captionsFromButton()), expected);
    EXPECT_EQ(sortedDocx(captionsFromButton()), expected);   // listed afresh, not twice
    EXPECT_EQ(QDir::fromNativeSeparators(templateItem(u"乙.doc"_s)->toolTip()),
              program.filePath(u"模版/乙.doc"_s));

    // A found template fills a book: the region and the zones' names are in it.
    templateItem(u"甲.docx"_s)->trigger();
    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(QFileInfo(reports().constFirst()).fileName().startsWith(u"工程-计算书-甲-"_s));
    const DocxText book = readDocxText(reports().constFirst());
    EXPECT_TRUE(book.lines.join(u'\n').contains(u"湖北省武汉市"_s));
    EXPECT_TRUE(book.lines.join(u'\n').contains(u"绿地区"_s));

    // A .docx that is no document: an error naming it, no file, the flag cleared.
    MessageBox::clearShown();
    templateItem(u"坏.docx"_s)->trigger();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constFirst().caption, u"错误"_s);
    EXPECT_TRUE(MessageBox::shown().constFirst().text.contains(u"坏.docx"_s))
        << MessageBox::shown().constFirst().text.toStdString();
    EXPECT_EQ(reports().size(), 1);
    EXPECT_FALSE(window->reportInProgress());

    // A .doc goes through LibreOffice when it is installed (which reads plain text too), and is
    // refused with the supported formats named when it is not.
    MessageBox::clearShown();
    templateItem(u"乙.doc"_s)->trigger();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    if (officeProgram().isEmpty()) {
        EXPECT_EQ(MessageBox::shown().constFirst().caption, u"错误"_s);
        EXPECT_TRUE(MessageBox::shown().constFirst().text.contains(u".docx"_s));
        EXPECT_EQ(reports().size(), 1);
    } else {
        EXPECT_EQ(MessageBox::shown().constFirst().caption, u"信息"_s);
        ASSERT_EQ(reports().size(), 2);
        EXPECT_TRUE(readDocxText(commands->lastReportPath()).lines.contains(u"not a document"_s));
    }
    const qsizetype before = reports().size();

    // The built-in templates, each filled into its own document (template 2, written for one
    // zone, asks first for this project of two).
    for (int book = 1; book <= 3; ++book) {
        if (book == 2)
            MessageBox::setNextAnswer(QMessageBox::Ok);
        templateItem(builtinTemplateCaption(book))->trigger();
        ASSERT_EQ(reports().size(), before + book);
        EXPECT_TRUE(readDocxText(commands->lastReportPath()).read);
        const QString names[] = {u"一"_s, u"二"_s, u"三"_s};
        EXPECT_TRUE(QFileInfo(commands->lastReportPath()).fileName().startsWith(u"工程-计算书模板"_s + names[book - 1] + u'-'))
            << commands->lastReportPath().toStdString();
    }

    // "浏览计算书模版...": cancelled does nothing; a chosen file is used.
    MessageBox::clearShown();
    window->setModified(false);
    FileDialog::setNextFileName(QString());
    templateItem(u"浏览计算书模版..."_s)->trigger();
    EXPECT_EQ(reports().size(), before + 3);
    EXPECT_FALSE(window->isModified());   // no calculation ran
    EXPECT_TRUE(MessageBox::shown().isEmpty());
    FileDialog::setNextFileName(program.filePath(u"甲.docx"_s));
    templateItem(u"浏览计算书模版..."_s)->trigger();
    EXPECT_EQ(reports().size(), before + 4);
}

TEST_F(ReportCommandsTest, TemplateTwoForSeveralZonesAsksFirst)
{
    // Declined: nothing is written.
    MessageBox::clearShown();
    templateItem(builtinTemplateCaption(2))->trigger();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constFirst().caption, u"确认"_s);
    EXPECT_TRUE(MessageBox::shown().constFirst().text.contains(u"本项目有2个汇水分区"_s))
        << MessageBox::shown().constFirst().text.toStdString();
    EXPECT_TRUE(reports().isEmpty());

    // Accepted: the book is written as asked.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    templateItem(builtinTemplateCaption(2))->trigger();
    EXPECT_EQ(reports().size(), 1);

    // Templates for several zones ask nothing.
    MessageBox::clearShown();
    templateItem(builtinTemplateCaption(3))->trigger();
    EXPECT_EQ(reports().size(), 2);
    EXPECT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constFirst().caption, u"信息"_s);
}

TEST_F(ReportCommandsTest, VariableListHoldsEveryMarker)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    ASSERT_NE(commands->variableListAction(), nullptr);
    EXPECT_TRUE(commands->variableListAction()->isEnabled());
    commands->variableListAction()->trigger();
    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(QFileInfo(reports().constFirst()).fileName().startsWith(u"工程-变量列表-"_s));
    const DocxText text = readDocxText(reports().constFirst());
    ASSERT_TRUE(text.read);
    ASSERT_EQ(variableNames().size(), 37);
    int site = 0, numbered = 0;
    for (const QString &name : variableNames()) {
        site += int(text.lines.count(u"【*"_s + name + u"*】"_s));
        numbered += int(text.lines.count(u"【*n-"_s + name + u"*】"_s));
    }
    EXPECT_EQ(site, 37);
    EXPECT_EQ(numbered, 37);
    EXPECT_TRUE(text.lines.contains(u"【*项目自评表*】"_s));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ReportCommandsTest, UnwritableReportFolderGivesAnErrorAndNoFile)
{
    // A file where the report folder should be: nothing can be saved below it.
    QFile blocker(QDir(documentsDir.path()).filePath(u"Drellow报告"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenTables"), Qt::LeftButton);
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constFirst().caption, u"错误"_s);
    EXPECT_TRUE(MessageBox::shown().constFirst().text.startsWith(u"生成报告失败："_s));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(window->reportInProgress());
    EXPECT_FALSE(window->progress()->dialog()->isVisible());
}

// A project of more zones than a report lists is opened and calculated, but the report
// commands say why they write nothing, naming the limit.
TEST_F(ReportCommandsTest, MoreZonesThanAReportListsGiveTheLimitAndNoFile)
{
    const qsizetype zones = limits::MaxReportZones + 1;
    QStringList lines = twoZoneProject().mid(0, 7);
    lines << u"汇水分区个数="_s + QString::number(zones);
    for (qsizetype k = 1; k <= zones; ++k)
        lines << u"%1-分区名称=区%1"_s.arg(k) << u"%1-径流系数="_s.arg(k) + joinLoose({runoffRow(u"硬屋面"_s, u"0.9"_s, u"100"_s)})
              << u"%1-LID设施="_s.arg(k) + joinLoose({lidRow(u"雨水罐"_s, u"10"_s, u"2"_s)});
    const QString project = QDir(userDir.path()).filePath(u"大工程.txt"_s);
    ASSERT_TRUE(writeTextFile(project, lines));
    ASSERT_TRUE(window->projectCommands().openProjectFile(project));
    ASSERT_EQ(window->zoneCount(), zones);
    MessageBox::clearShown();

    QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenTables"), Qt::LeftButton);
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constFirst().caption, u"错误"_s);
    const QString text = MessageBox::shown().constFirst().text;
    EXPECT_TRUE(text.contains(QString::number(limits::MaxReportZones)) && text.contains(u"无法生成报告"_s))
        << text.toStdString();
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(window->reportInProgress());
}

TEST_F(ReportCommandsTest, InstallingTwiceKeepsOneSetOfCommands)
{
    EXPECT_EQ(installReportCommands(window.get()), commands);
    QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenTables"), Qt::LeftButton);
    EXPECT_EQ(reports().size(), 1);
    EXPECT_EQ(MessageBox::shown().size(), 1);
}

// The search path for the length of a scope (so LibreOffice can be made to look absent).
class SearchPath {
public:
    explicit SearchPath(const QString &path) : saved_(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~SearchPath() { qputenv("PATH", saved_); }
    SearchPath(const SearchPath &) = delete;
    SearchPath &operator=(const SearchPath &) = delete;

private:
    QByteArray saved_;
};

QString optionsText(const QString &userFolder)
{
    QFile file(QDir(userFolder).filePath(u"options.ini"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST_F(ReportCommandsTest, AlsoWritePdfIsRememberedAndWithoutLibreOfficeSaysSo)
{
    QAction *alsoPdf = window->findChild<QAction *>(u"actionAlsoWritePdf"_s);
    ASSERT_NE(alsoPdf, nullptr);
    EXPECT_EQ(alsoPdf->text(), u"同时输出PDF"_s);
    EXPECT_TRUE(alsoPdf->isEnabled() && alsoPdf->isCheckable());
    EXPECT_FALSE(alsoPdf->isChecked());
    alsoPdf->trigger();
    EXPECT_TRUE(optionsText(userDir.path()).contains(u"同时输出PDF=1"_s));
    {
        // A later start of the program finds it on.
        MainWindow again(StartupFolders{programDir.path(), userDir.path()});
        ReportCommands *later = installReportCommands(&again);
        ASSERT_NE(later, nullptr);
        EXPECT_TRUE(later->alsoWritePdfAction()->isChecked());
    }

    {
        QTemporaryDir noOffice;
        const SearchPath path(noOffice.path());
        commands->variableListAction()->trigger();
    }
    // The document is written and opened all the same; the missing PDF is explained.
    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(reports().constFirst().endsWith(u".docx"_s));
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(MessageBox::shown().size(), 2);
    EXPECT_EQ(MessageBox::shown().at(0).caption, u"错误"_s);
    EXPECT_EQ(MessageBox::shown().at(0).text, officeMissingMessage());
    EXPECT_EQ(MessageBox::shown().at(1).caption, u"信息"_s);

    alsoPdf->trigger();
    EXPECT_TRUE(optionsText(userDir.path()).contains(u"同时输出PDF=0"_s));
}

TEST_F(ReportCommandsTest, AlsoWritePdfPutsThePdfBesideTheDocument)
{
    if (officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    commands->alsoWritePdfAction()->setChecked(true);
    commands->variableListAction()->trigger();
    const QStringList files = reports();
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    const QString docx = files.filter(u".docx"_s).value(0);
    const QString pdf = files.filter(u".pdf"_s).value(0);
    EXPECT_EQ(pdf, pdfNamedLike(docx));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_TRUE(MessageBox::shown().constFirst().text.contains(QDir::toNativeSeparators(pdf)));
}

// What the document of a report run holds when the user types and clicks in the main window
// during the run, and when something else changes the project meanwhile.
TEST_F(ReportCommandsTest, ReportIsWrittenFromTheProjectAsTheCommandStarted)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QWindow *mainWindow = window->windowHandle();
    ASSERT_NE(mainWindow, nullptr);
    ZonePanel *first = window->zonePanel(1);
    QTableWidget *grid = first->grid(GridTable::Runoff);
    grid->setFocus();
    grid->setCurrentCell(0, RunoffArea);
    QApplication::processEvents();
    // As the window system delivers a key: to the window, then to its focused widget.
    auto typeThroughTheWindow = [&](Qt::Key key) { QTest::keyClick(mainWindow, key, Qt::NoModifier); };

    // Without a report running, keys given to the window reach the cell: the way this test
    // types is a way that works.
    const QString areaBefore = cellText(grid, 0, RunoffArea);
    typeThroughTheWindow(Qt::Key_7);
    const QString typedArea = cellText(grid, 0, RunoffArea);
    ASSERT_NE(typedArea, areaBefore);
    MessageBox::clearShown();

    // The document of the project as it stands, written with nobody interfering.
    QTest::mouseClick(named<QPushButton>(window.get(), "Button_GenTables"), Qt::LeftButton);
    ASSERT_EQ(reports().size(), 1);
    const QString undisturbedPath = reports().constFirst();

    // The same command, while the user types into the cell at the first progress step and a
    // zone is deleted from inside the program (as a timer or a queued call could).
    bool interfered = false;
    bool progressShown = false;
    QProgressBar *bar = window->progress()->dialog()->bar();
    const auto connection = QObject::connect(bar, &QProgressBar::valueChanged, window.get(), [&](int value) {
        if (value != 1 || interfered)
            return;
        interfered = true;
        progressShown = window->progress()->dialog()->isVisible();
        typeThroughTheWindow(Qt::Key_9);
        window->deleteZone(window->zonePanel(2));
    });
    // Started from the menu item, so the keyboard stays in the cell as the run starts.
    grid->setFocus();
    grid->setCurrentCell(0, RunoffArea);
    QApplication::processEvents();
    commands->tablesAction()->trigger();
    QObject::disconnect(connection);
    ASSERT_TRUE(interfered);
    EXPECT_TRUE(progressShown);

    // Nothing the user did reached the window; the program's own deletion did, but not the report.
    EXPECT_EQ(cellText(grid, 0, RunoffArea), typedArea);
    ASSERT_EQ(MessageBox::shown().size(), 2);   // "报告已保存到" twice, nothing asked
    EXPECT_EQ(MessageBox::shown().constLast().caption, u"信息"_s);
    EXPECT_EQ(window->zoneCount(), 1);
    EXPECT_EQ(window->zonePanel(1), first);
    const QStringList files = reports();
    ASSERT_EQ(files.size(), 2);
    const QString disturbedPath = files.at(files.at(0) == undisturbedPath ? 1 : 0);
    QFile undisturbed(undisturbedPath);
    QFile disturbed(disturbedPath);
    ASSERT_TRUE(undisturbed.open(QIODevice::ReadOnly) && disturbed.open(QIODevice::ReadOnly));
    const QByteArray expected = undisturbed.readAll();
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_TRUE(disturbed.readAll() == expected) << "the report mixes two states of the project";
    const DocxText text = readDocxText(disturbedPath);
    EXPECT_TRUE(text.lines.contains(u"**************** 绿地区 *****************"_s));
}

#ifdef Q_OS_UNIX
// The processes of the process group gid that are still alive (zombies are dead already).
QList<qint64> livingProcessesOfGroup(qint64 gid)
{
    QList<qint64> living;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid pgrp ...": comm may hold anything, so read after its last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toLongLong() == gid)
            living.append(pid);
    }
    return living;
}

// The processes of group still alive after a moment: a killed process takes a moment to go.
QList<qint64> processesLeftInGroup(qint64 group)
{
    QList<qint64> left = livingProcessesOfGroup(group);
    for (int wait = 0; wait < 30 && !left.isEmpty(); ++wait) {
        QThread::msleep(50);
        left = livingProcessesOfGroup(group);
    }
    return left;
}

QString processName(qint64 pid)
{
    QFile comm(u"/proc/"_s + QString::number(pid) + u"/comm"_s);
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

// The process group of the office program whose command line names path, or 0.
qint64 officeGroupFor(const QString &path)
{
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(u"/proc/"_s + entry + u"/cmdline"_s);
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(path.toUtf8()))
            continue;
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2)
            return fields.at(2).toLongLong();
    }
    return 0;
}
#endif

TEST_F(ReportCommandsTest, StopDuringTemplateConversionEndsEveryOfficeProcess)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "reads process groups from /proc, which this system does not have";
#else
    if (officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // A real document under a .doc name goes to LibreOffice, which is stopped long before it
    // could finish: one office start.
    QTemporaryDir templates;
    ASSERT_TRUE(templates.isValid());
    const QString slow = QDir(templates.path()).filePath(u"转换中停止.doc"_s);
    QString error;
    const auto builtin = extractBuiltinTemplate(1, &error);
    ASSERT_TRUE(builtin) << error.toStdString();
    ASSERT_TRUE(copyFile(*builtin, slow));
    QFile::remove(*builtin);

    // Watched from a timer: it fires only if the window's thread is free during the conversion.
    qint64 group = 0;
    QStringList groupNames;
    int ticks = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, window.get(), [&] {
        ++ticks;
        ProgressDialog *progress = window->progress()->dialog();
        if (!progress->isVisible())
            return;
        if (group == 0)
            group = officeGroupFor(slow);
        groupNames.clear();
        for (const qint64 pid : livingProcessesOfGroup(group))
            groupNames.append(processName(pid));
        // Stopped once the office program proper runs beside its starter, or after 30 s.
        if ((group != 0 && groupNames.contains(u"soffice.bin"_s)) || ticks > 1500) {
            watch.stop();
            QTest::mouseClick(progress->stopButton(), Qt::LeftButton);
        }
    });
    watch.start();
    FileDialog::setNextFileName(slow);
    templateItem(u"浏览计算书模版..."_s)->trigger();
    watch.stop();

    ASSERT_NE(group, 0) << "the office program was never seen";
    EXPECT_TRUE(groupNames.contains(u"soffice.bin"_s)) << groupNames.join(u' ').toStdString();
    EXPECT_NE(group, qint64(::getpgrp())) << "the office program runs in the test's own process group";
    // A killed process takes a moment to go; an office program that was merely left behind
    // lingers for seconds (it notices its starter is gone, or finishes the conversion).
    const QList<qint64> left = processesLeftInGroup(group);
    EXPECT_TRUE(left.isEmpty()) << left.size() << " office processes are left";

    // Stopped: no message, no document, nothing converted beside the template.
    EXPECT_TRUE(window->progress()->cancelled());
    EXPECT_FALSE(window->progress()->dialog()->isVisible());
    EXPECT_TRUE(MessageBox::shown().isEmpty());
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QDir(templates.path()).entryList(QDir::Files), QStringList{u"转换中停止.doc"_s});
    EXPECT_FALSE(window->reportInProgress());
#endif
}

TEST_F(ReportCommandsTest, ContentsWithoutLibreOfficeAreMentionedOnceInTheStatusBar)
{
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    ASSERT_TRUE(officeProgram().isEmpty());

    window->statusBar()->clearMessage();
    templateItem(builtinTemplateCaption(1))->trigger();
    ASSERT_EQ(reports().size(), 1);
    EXPECT_EQ(window->statusBar()->currentMessage(), contentsWithoutPagesMessage());
    // The report itself is announced as always; the notice is no message box.
    EXPECT_EQ(MessageBox::shown().size(), 1);

    window->statusBar()->clearMessage();
    templateItem(builtinTemplateCaption(3))->trigger();
    EXPECT_EQ(reports().size(), 2);
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
}

// The layout pass's copy, while LibreOffice lays it out: "layout.docx" in one of this process's
// temporary folders.
bool layoutUnderWay()
{
    const QDir temp(privateTemporaryFolder());
    for (const QString &folder : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists(temp.filePath(folder + u"/layout.docx"_s)))
            return true;
    return false;
}

TEST_F(ReportCommandsTest, StopDuringTheContentsLayoutLeavesNoFile)
{
    if (officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    ProgressDialog *progressWindow = window->progress()->dialog();
    bool stoppedDuringLayout = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
        if (!layoutUnderWay())
            return;
        poll.stop();
        stoppedDuringLayout = progressWindow->isVisible();
        QTest::mouseClick(progressWindow->stopButton(), Qt::LeftButton);
    });
    poll.start();
    templateItem(builtinTemplateCaption(3))->trigger();
    EXPECT_TRUE(stoppedDuringLayout);
    EXPECT_TRUE(window->progress()->cancelled());
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_TRUE(MessageBox::shown().isEmpty());
    EXPECT_FALSE(window->reportInProgress());
}

// 终止 while the PDF is being made: a stand-in converter that writes half a PDF and then
// sleeps (with a child of its own) is stopped; the window's thread stays free meanwhile.
TEST_F(ReportCommandsTest, StopDuringThePdfStepEndsTheConverterAndSaysWhatWasWritten)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "reads process groups from /proc, which this system does not have";
#else
    QTemporaryDir standIn;
    const QString mark = QDir(standIn.path()).filePath(u"started"_s);
    drellow::testing::writeStandInOffice(standIn.path(), "printf '%%PDF-1.4 half' > \"$out/$base.pdf\"\n"
                                "sleep 60 &\n"
                                "echo \"$$ $out/$base.pdf\" > '" + mark.toUtf8() + "'\n"
                                "wait\n");
    const SearchPath path(drellow::testing::searchPathWith(standIn.path()));
    commands->alsoWritePdfAction()->setChecked(true);

    qint64 group = 0;
    QString halfPdf;
    int ticksWhileConverting = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, window.get(), [&] {
        QFile started(mark);
        if (!window->progress()->dialog()->isVisible() || !started.open(QIODevice::ReadOnly))
            return;
        const QStringList fields = QString::fromUtf8(started.readAll()).trimmed().split(u' ');
        if (fields.size() != 2)
            return;
        group = fields.at(0).toLongLong();
        halfPdf = fields.at(1);
        // A few turns of the event loop during the conversion, then 终止.
        if (++ticksWhileConverting == 5) {
            watch.stop();
            QTest::mouseClick(window->progress()->dialog()->stopButton(), Qt::LeftButton);
        }
    });
    watch.start();
    commands->tablesAction()->trigger();
    watch.stop();

    ASSERT_NE(group, 0) << "the converter never started";
    EXPECT_EQ(ticksWhileConverting, 5);
    const QList<qint64> left = processesLeftInGroup(group);
    EXPECT_TRUE(left.isEmpty()) << left.size() << " converter processes are left";
    EXPECT_FALSE(QFileInfo::exists(halfPdf)) << halfPdf.toStdString();

    // The report is there, no PDF, and the status bar says so; nothing is opened or asked.
    const QStringList files = reports();
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    EXPECT_TRUE(files.constFirst().endsWith(u".docx"_s));
    EXPECT_TRUE(readDocxText(files.constFirst()).read);
    const QString status = window->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QDir::toNativeSeparators(files.constFirst()))) << status.toStdString();
    EXPECT_TRUE(status.contains(u"没有输出PDF"_s)) << status.toStdString();
    EXPECT_TRUE(MessageBox::shown().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(window->progress()->dialog()->isVisible());
    EXPECT_FALSE(window->reportInProgress());
#endif
}

// A PDF that the stand-in converter makes is published beside the report; its draft and the
// converter's output in the private folder are gone afterwards.
TEST_F(ReportCommandsTest, ThePdfStepPublishesTheConvertedFileBesideTheReport)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "the stand-in office program is a shell script, which this system cannot run";
#else
    QTemporaryDir standIn;
    drellow::testing::writeStandInOffice(standIn.path(), "printf '%%PDF-1.4 made' > \"$out/$base.pdf\"\n");
    const SearchPath path(drellow::testing::searchPathWith(standIn.path()));
    commands->alsoWritePdfAction()->setChecked(true);
    const QStringList before = QDir(privateTemporaryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    commands->tablesAction()->trigger();

    const QStringList files = reports();
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    const QString docx = files.filter(u".docx"_s).value(0);
    QFile pdf(pdfNamedLike(docx));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), QByteArray("%PDF-1.4 made"));
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_TRUE(MessageBox::shown().constFirst().text.contains(QDir::toNativeSeparators(pdf.fileName())));
    EXPECT_EQ(QDir(privateTemporaryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
#endif
}

} // namespace
} // namespace drellow::ui::test
