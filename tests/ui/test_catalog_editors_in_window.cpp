// The catalog editors opened from a zone panel, as a user meets them: what the main window and
// every zone show after the editor closes, and that the command-line program reads the saved
// configuration the same way.
#include "ui_fixture.h"

#include <functional>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QTimer>

#include "data/lid_catalog.h"
#include "data/runoff_catalog.h"
#include "ui/AttributeListPopup.h"
#include "ui/LidCatalogEditor.h"
#include "ui/NameInputDialog.h"
#include "ui/RunoffCatalogEditor.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

class CatalogEditorInWindowTest : public MainWindowTest {
protected:
    NameInputTestMode namePrompts;

    // Clicks the button and runs steps on the modal editor it opens; an editor the steps left
    // open is then closed without its question, as if the user had answered 否.
    template <typename Editor>
    void withEditor(QPushButton *button, const std::function<void(Editor *)> &steps)
    {
        bool ran = false;
        QTimer::singleShot(0, button, [&] {
            auto *editor = qobject_cast<Editor *>(QApplication::activeModalWidget());
            ran = editor != nullptr;
            if (editor)
                steps(editor);
            if (editor && editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ASSERT_TRUE(ran) << "no modal editor";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void clickIn(QWidget *editor, const QString &name)
    {
        auto *button = editor->findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }

    // In the runoff editor: the kind "植草沟" with φ 0.3, ψ 0.4, counted as green space of both
    // kinds, saved as "我的配置", closed.
    void addGrassSwaleAsMyConfiguration(ZonePanel *from)
    {
        withEditor<RunoffCatalogEditor>(named<QPushButton>(from, "Button_CustomRunoff"), [this](RunoffCatalogEditor *editor) {
            NameInputDialog::setNextAnswer(u"植草沟"_s);
            clickIn(editor, u"Button_Add"_s);
            QTableWidget *grid = editor->grid();
            const int row = grid->rowCount() - 1;
            setCellText(grid, row, RunoffEditorRainfallDefault, u"0.3"_s);
            setCellText(grid, row, RunoffEditorFlowDefault, u"0.4"_s);
            grid->setCurrentCell(row, RunoffEditorAttributes);
            editor->attributePopup()->setChecked(u"绿地"_s, true);
            editor->attributePopup()->setChecked(u"广义下沉式绿地"_s, true);
            editor->attributePopup()->hide();
            NameInputDialog::setNextAnswer(u"我的配置"_s);
            clickIn(editor, u"Button_SaveAS"_s);
            clickIn(editor, u"SpeedButton1"_s);
            EXPECT_FALSE(editor->isVisible());
        });
    }

    QAction *runoffAction(ZonePanel *z, const QString &kind)
    {
        for (QAction *action : named<QMenu>(z, "PopupMenu_Runoff")->actions())
            if (action->text() == kind)
                return action;
        return nullptr;
    }

    QList<QPair<int, QString>> lidMenu(ZonePanel *z)
    {
        QList<QPair<int, QString>> entries;
        for (QAction *action : named<QMenu>(z, "PopupMenuLID")->actions())
            if (!action->isSeparator())
                entries.append({action->data().toInt(), action->text()});
        return entries;
    }

    // drellow-cli calc --json on a project file: the results of one record by name.
    QMap<QString, QString> cliResults(const QString &project, int record)
    {
        QProcess process;
        process.start(QStringLiteral(DRELLOW_PROGRAM_FOLDER) + u"/drellow-cli"_s,
                      {u"calc"_s, project, u"--json"_s, u"--program-folder"_s, programDir.path()});
        QMap<QString, QString> results;
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            ADD_FAILURE() << "drellow-cli: " << process.readAllStandardError().toStdString();
            return results;
        }
        const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        const QJsonArray list = root[u"records"_s].toArray()[record].toObject()[u"results"_s].toArray();
        for (const QJsonValue &pair : list)
            results.insert(pair.toArray()[0].toString(), pair.toArray()[1].toString());
        return results;
    }

    // A new kind made in the editor reaches the main window, the zones, the results and the
    // command-line program; with an unmodified project the switch starts a new one, with a
    // modified project the zones stay and only their menus follow.
    void checkNewKindReachesZonesAndResults(bool modifiedFirst)
    {
        const int greenArea = modifiedFirst ? 300 : 0;
        if (modifiedFirst) {
            typeIntoCell(zone(1)->grid(GridTable::Runoff), rowOf(zone(1)->grid(GridTable::Runoff), u"绿地"_s),
                         RunoffArea, QString::number(greenArea));
            ASSERT_TRUE(window->isModified());
        } else {
            ASSERT_FALSE(window->isModified());
        }
        ZonePanel *before = zone(1);
        addGrassSwaleAsMyConfiguration(before);
        QApplication::processEvents();

        QComboBox *box = named<QComboBox>(window.get(), "ComboBox_RunoffRateDefine");
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->currentText(), u"我的配置"_s);
        EXPECT_EQ(window->appliedConfigIndex(), 1);
        EXPECT_EQ(MessageBox::shown().constLast().text,
                  modifiedFirst ? u"注意：已输入的数据不会改变！"_s : u"数据成功保存！\r\n注意：已输入的数据不会改变！"_s);
        ASSERT_EQ(window->zoneCount(), 1);
        ZonePanel *z = zone(1);
        EXPECT_EQ(z == before, modifiedFirst);
        QTableWidget *grid = z->grid(GridTable::Runoff);
        EXPECT_EQ(cellText(grid, rowOf(grid, u"绿地"_s), RunoffArea).toInt(), greenArea);

        QAction *add = runoffAction(z, u"植草沟"_s);
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->data().toInt(), 101 + 14);   // after the fourteen kinds of "默认"
        add->trigger();
        const int row = rowOf(grid, u"植草沟"_s);
        ASSERT_GE(row, 0);
        EXPECT_EQ(cellText(grid, row, RunoffPhi), u"0.3"_s);
        EXPECT_EQ(cellText(grid, row, RunoffPsi), u"0.4"_s);
        typeIntoCell(grid, row, RunoffArea, u"100"_s);
        // 植草沟 counts as green space and as sunken green space in the broad sense (the
        // default surface "下沉式绿地" has no area).
        EXPECT_DOUBLE_EQ(number(u"下沉式绿地率(%)"_s).value_or(-1), 100.0 * 100 / (100 + greenArea));

        // The command-line program reads the saved configuration the same way.
        const QString project = QDir(programDir.path()).filePath(u"工程.txt"_s);
        QString error;
        ASSERT_TRUE(window->saveProjectTo(project, &error)) << error.toStdString();
        const QMap<QString, QString> site = cliResults(project, 0);
        EXPECT_EQ(site.value(u"下沉式绿地率(%)"_s), result(u"下沉式绿地率(%)"_s));
        EXPECT_EQ(site.value(u"绿地总面积(m2)"_s), QString::number(100 + greenArea));
    }
};

TEST_F(CatalogEditorInWindowTest, ANewKindReachesTheNewProjectOfAnUnmodifiedOne)
{
    checkNewKindReachesZonesAndResults(false);
}

TEST_F(CatalogEditorInWindowTest, ANewKindReachesTheMenusOfAModifiedProject)
{
    checkNewKindReachesZonesAndResults(true);
}

TEST_F(CatalogEditorInWindowTest, SavedFacilitiesReachEveryZoneMenuInTheSavedOrder)
{
    window->addZone();
    ASSERT_EQ(window->zoneCount(), 2);
    withEditor<LidCatalogEditor>(named<QPushButton>(zone(2), "Button_CustomLID"), [this](LidCatalogEditor *editor) {
        NameInputDialog::setNextAnswer(u"植草沟"_s);
        clickIn(editor, u"Button_Add"_s);
        QTableWidget *grid = editor->grid();
        const int row = grid->rowCount() - 1;
        setCellText(grid, row, 1, u"100"_s);
        setCellText(grid, row, 2, u"50"_s);
        for (int i = 0; i < row; ++i)
            clickIn(editor, u"Button_MoveUp"_s);
        EXPECT_EQ(grid->currentRow(), 0);
        clickIn(editor, u"Button_Save"_s);
        clickIn(editor, u"button_Close"_s);
    });
    const QStringList lines = window->project().lidCatalog;
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), u"植草沟|100|50|0"_s);   // comments gone: the first line is tag 100
    for (qsizetype i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        ZonePanel *z = zone(i);
        const QList<QPair<int, QString>> menu = lidMenu(z);
        ASSERT_GE(menu.size(), 3);
        EXPECT_EQ(menu[0], qMakePair(99, u"默认LID设施"_s));
        EXPECT_EQ(menu[1], qMakePair(100, u"植草沟   污染物去除率%:0"_s));
        EXPECT_EQ(menu[2].first, 101);
        EXPECT_EQ(menu.size(), lidMenuEntries(lines).size() + 1);
        QAction *added = named<QMenu>(z, "PopupMenuLID")->actions().at(2);
        EXPECT_EQ(added->toolTip(), u"名称：植草沟\r\n默认孔隙率%：100%\r\n默认污染物去除率%（以SS计）：50%\r\n"
                                    u"污染物去除率取值参考范围：0"_s);
        added->trigger();
        const int row = rowOf(z->grid(GridTable::Lid), u"植草沟"_s);
        ASSERT_GE(row, 0);
        EXPECT_EQ(cellText(z->grid(GridTable::Lid), row, LidPorosity), u"100"_s);
        EXPECT_EQ(cellText(z->grid(GridTable::Lid), row, LidSsRemoval), u"50"_s);
    }
}

// The menus' tags fit only the catalog they were built from, and opening the editor reloads
// it: closing without saving must rebuild them all the same.
TEST_F(CatalogEditorInWindowTest, ClosingWithoutSavingStillRebuildsTheLidMenus)
{
    const QString path = lidCatalogPath(programDir.path());
    TextLines file;
    ASSERT_TRUE(readTextFile(path, file));
    // Changed behind the program's back: a new first line shifts every tag by one.
    file.lines.prepend(u"雨水花园|100|60|60~80"_s);
    ASSERT_TRUE(writeTextFile(path, file.lines));
    const QByteArray bytes = [&] { QFile f(path); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();

    withEditor<LidCatalogEditor>(named<QPushButton>(zone(1), "Button_CustomLID"), [](LidCatalogEditor *editor) {
        setCellText(editor->grid(), 0, 1, u"90"_s);
        MessageBox::setNextAnswer(QMessageBox::No);   // drop the edit
        clickIn(editor, u"button_Close"_s);
        EXPECT_FALSE(editor->isVisible());
    });
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    const QList<QPair<int, QString>> menu = lidMenu(zone(1));
    ASSERT_GE(menu.size(), 2);
    EXPECT_EQ(menu[1], qMakePair(100, u"雨水花园   污染物去除率%:60~80"_s));
    QList<QPair<int, QString>> expected = {{99, u"默认LID设施"_s}};
    for (const LidMenuEntry &entry : lidMenuEntries(file.lines))
        expected.append({entry.tag, entry.caption});
    EXPECT_EQ(menu, expected);
}

} // namespace
} // namespace drellow::ui::test
