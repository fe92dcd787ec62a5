// The progress window of long outputs, and the start-up that cannot go on.
#include "ui_fixture.h"

#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include "ui/ProgressDialog.h"
#include "../data/rainfall_test_support.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

TEST(ProgressTest, StepsStopAndTheFullBarLingers)
{
    ProgressController progress;
    ProgressDialog *form = progress.dialog();
    EXPECT_EQ(form->windowTitle(), u"进度"_s);
    progress.start(5);
    EXPECT_TRUE(form->isVisible());
    progress.step();
    progress.step();
    EXPECT_EQ(form->bar()->value(), 2);

    // "终止": the flag, the window gone; the next run clears the flag.
    QTest::mouseClick(form->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(progress.cancelled());
    EXPECT_FALSE(form->isVisible());
    progress.start(3);
    EXPECT_FALSE(progress.cancelled());
    EXPECT_EQ(form->bar()->value(), 0);

    // The title bar's close button counts as "终止" while the window shows.
    form->close();
    EXPECT_TRUE(progress.cancelled());
    EXPECT_FALSE(form->isVisible());

    // The full bar stays on screen for about a second, without holding the caller.
    // (Checked through events, not the wall clock: a loaded machine stretches any timing.)
    progress.start(4);
    progress.finish();
    EXPECT_EQ(form->bar()->value(), 4);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 10 * ProgressController::FullBarMilliseconds));
    EXPECT_FALSE(progress.cancelled());

    progress.start(2);
    progress.close();
    EXPECT_FALSE(form->isVisible());
}

TEST(StartupTest, MissingLidCatalogEndsTheProgramWithItsMessage)
{
    QTemporaryDir program, user;
    ASSERT_TRUE(copyProgramFiles(program.path()));
    ASSERT_TRUE(QFile::remove(QDir(program.path()).filePath(u"LID设施定义.txt"_s)));
    const MessageBoxTestMode messageBoxes;
    MainWindow window(StartupFolders{program.path(), user.path()});
    EXPECT_TRUE(window.startupFailed());
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constFirst().caption, u"错误"_s);
    EXPECT_EQ(MessageBox::shown().constFirst().text,
              u"没有发现配置文件，请把程序压缩包完整解压到一个文件夹。"_s);
}

TEST(StartupTest, CatalogsThatCannotBeReadAreShownOnceWithOnePrefix)
{
    // Each file exists but is a folder: it cannot be read, and the start says so.
    const QString files[] = {u"汇水面种类和径流系数/默认.txt"_s, u"LID设施定义.txt"_s};
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        QTemporaryDir program, user;
        ASSERT_TRUE(copyProgramFiles(program.path()));
        const QString path = QDir(program.path()).filePath(file);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
        const MessageBoxTestMode messageBoxes;
        {
            MainWindow window(StartupFolders{program.path(), user.path()});
            EXPECT_FALSE(window.startupFailed());
        }
        QStringList texts;
        for (const MessageBox::Shown &box : MessageBox::shown()) {
            EXPECT_EQ(box.caption, u"错误"_s);
            texts << box.text;
        }
        ASSERT_EQ(texts.size(), 1) << texts.join(u'\n').toStdString();
        EXPECT_TRUE(texts.first().startsWith(u"错误：无法读取“"_s)) << texts.first().toStdString();
        EXPECT_EQ(texts.first().count(u"错误"_s), 1);
        EXPECT_TRUE(texts.first().contains(QFileInfo(file).fileName())) << texts.first().toStdString();
    }
}

TEST(StartupTest, ADatabaseThatFailsAQueryIsShownOnce)
{
    QTemporaryDir program, user, data;
    ASSERT_TRUE(copyProgramFiles(program.path()));
    const QString damaged = data.filePath(u"damaged.db"_s);
    ASSERT_TRUE(rainfall_testing::writeDamagedDatabase(damaged, rainfall_testing::Damage::DataPageFlipped));
    // The window's start finds the shared database open and only checks it: the damaged file is
    // the one it uses. The program's own database comes back for the tests after this one.
    RainfallDatabase &shared = sharedRainfallDatabase();
    shared.close();
    ASSERT_TRUE(shared.openFile(damaged, rainfallDatabaseKey()).ok());
    const MessageBoxTestMode messageBoxes;
    {
        MainWindow window(StartupFolders{program.path(), user.path()});
        EXPECT_FALSE(window.startupFailed());
        // 湖北 is listed, but 武汉's table could not be read: no table, and the user is told.
        EXPECT_EQ(window.regions().provinces().names(), QStringList{u"湖北"_s});
        EXPECT_TRUE(window.project().controlRateTable.isEmpty());
    }
    const QList<MessageBox::Shown> shown = MessageBox::shown();
    shared.close();
    ASSERT_TRUE(openRainfallDatabase().ok());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().caption, u"错误"_s);
    EXPECT_TRUE(shown.first().text.startsWith(u"错误："_s)) << shown.first().text.toStdString();
    EXPECT_EQ(shown.first().text.count(u"错误"_s), 1);
    EXPECT_GT(shown.first().text.size(), 4);
}

TEST(StartupTest, ConfigurationBoxListsDefaultFirstAndOnce)
{
    QTemporaryDir program, user;
    ASSERT_TRUE(copyProgramFiles(program.path()));
    QDir folder(QDir(program.path()).filePath(u"汇水面种类和径流系数"_s));
    // A second configuration whose only default kind is 绿地.
    TextLines lines;
    ASSERT_TRUE(readTextFile(folder.filePath(u"默认.txt"_s), lines));
    setKeyValue(lines.lines, u"汇水面种类"_s, u"绿地|水面"_s);
    setKeyValue(lines.lines, u"雨量径流系数默认值"_s, u"0.15|1"_s);
    setKeyValue(lines.lines, u"流量径流系数默认值"_s, u"0.25|1"_s);
    setKeyValue(lines.lines, u"默认汇水面种类"_s, u"绿地"_s);
    ASSERT_TRUE(writeTextFile(folder.filePath(u"A.txt"_s), lines.lines));
    const MessageBoxTestMode messageBoxes;
    {
        MainWindow window(StartupFolders{program.path(), user.path()});
        QComboBox *box = named<QComboBox>(&window, "ComboBox_RunoffRateDefine");
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), u"默认"_s);
        EXPECT_EQ(box->itemText(1), u"A"_s);
        EXPECT_EQ(box->currentIndex(), 0);

        // Unmodified project: the switch starts a new project from A.
        box->setCurrentIndex(1);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.appliedConfigIndex(), 1);
        ASSERT_EQ(window.zoneCount(), 1);
        EXPECT_EQ(named<QTableWidget>(window.zonePanel(1), "StringGrid_RunoffRate")->rowCount(), 1);
        EXPECT_EQ(cellText(named<QTableWidget>(window.zonePanel(1), "StringGrid_RunoffRate"), 0, 0), u"绿地"_s);
        EXPECT_EQ(box->count(), 2);   // the list is built once
        EXPECT_EQ(named<QMenu>(window.zonePanel(1), "PopupMenu_Runoff")->actions().size(), 2);

        // Modified project: the catalog changes, the rows stay, the user is told.
        window.addZone();
        box->setCurrentIndex(0);
        EXPECT_EQ(window.zoneCount(), 2);
        EXPECT_EQ(MessageBox::shown().constLast().text, u"注意：已输入的数据不会改变！"_s);
        EXPECT_EQ(window.appliedConfigIndex(), 0);
        EXPECT_EQ(named<QTableWidget>(window.zonePanel(1), "StringGrid_RunoffRate")->rowCount(), 1);
        // The add-surface menus now offer the default configuration's kinds.
        for (qsizetype z = 1; z <= 2; ++z)
            EXPECT_EQ(named<QMenu>(window.zonePanel(z), "PopupMenu_Runoff")->actions().size(), 14);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace drellow::ui::test
