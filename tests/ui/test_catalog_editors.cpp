// The two catalog editors on their own, over real catalog files in a temporary program folder:
// what they show, the name prompt, the attribute pop-up and the default-add drop-down, saving
// (under a new name too), the unsaved-edits question and cells that are not numbers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "core/textfile.h"
#include "data/lid_catalog.h"
#include "data/runoff_catalog.h"
#include "ui/AttributeListPopup.h"
#include "ui/GridCells.h"
#include "ui/LidCatalogEditor.h"
#include "ui/MessageBox.h"
#include "ui/NameInputDialog.h"
#include "ui/RunoffCatalogEditor.h"
#include "ui_test_switches.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

// An unreadable file comes back as a marker line, so that a comparison with an expected list fails
// visibly instead of passing for an empty file.
QStringList fileLines(const QString &path)
{
    TextLines text;
    return readTextFile(path, text) ? text.lines : QStringList{u"<unreadable>"_s};
}

// Raw bytes show the encoding and line ends that decoded lines hide. A file that cannot be opened
// gives the same empty array as an empty one, so a test that expects an empty file checks that it
// exists as well.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList columnTexts(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << cellText(grid, r, column);
    return texts;
}

QStringList headerTexts(const QTableWidget *grid)
{
    QStringList texts;
    for (int c = 0; c < grid->columnCount(); ++c)
        texts << grid->horizontalHeaderItem(c)->text();
    return texts;
}

// The ASSERTs leave only this helper, not the calling test, which goes on with its next step. The
// enabled check is needed because click() on a disabled button silently does nothing.
void click(CatalogEditor *editor, const QString &button)
{
    auto *b = editor->findChild<QPushButton *>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    ASSERT_TRUE(b->isEnabled());
    b->click();
}

// A program folder of its own with a default configuration and an LID catalog written by the
// test, message boxes and name prompts answered by the test.
class CatalogEditorTest : public ::testing::Test {
protected:
    // Only the default configuration is written, before any editor opens. No LID file exists until
    // a test writes one, which the test of the missing file relies on.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(runoffConfigFolderName());
        // The lists run in parallel: the second entries, 0.15 and 0.25, belong to the second kind.
        // The bar that ends an attribute's list adds no name.
        writeConfig(u"默认"_s, {u"汇水面种类=硬屋面|下沉式绿地"_s, u"雨量径流系数默认值=0.9|0.15"_s,
                                u"流量径流系数默认值=1|0.25"_s, u"绿地=下沉式绿地|"_s,
                                u"广义下沉式绿地=下沉式绿地|"_s, u"默认汇水面种类=硬屋面"_s});
    }
    QString configPath(const QString &name) const { return runoffConfigPath(dir.path(), name); }
    void writeConfig(const QString &name, const QStringList &lines) const
    {
        ASSERT_TRUE(writeTextFile(configPath(name), lines));
    }
    QString lidPath() const { return lidCatalogPath(dir.path()); }

    // The editor works on the fixture's runoffCatalog itself, so tests can see what it makes
    // active. The window is shown because visibility, cell positions and pop-ups are checked.
    std::unique_ptr<RunoffCatalogEditor> openRunoffEditor()
    {
        auto editor = std::make_unique<RunoffCatalogEditor>(dir.path(), runoffCatalog);
        editor->show();
        return editor;
    }

    static QStringList shownTexts()
    {
        QStringList texts;
        for (const MessageBox::Shown &box : MessageBox::shown())
            texts << box.caption + u": "_s + box.text;
        return texts;
    }

    MessageBoxTestMode messageBoxes;
    NameInputTestMode namePrompts;
    QTemporaryDir dir;
    // Both lists start with content that no test file holds, so it shows whether an editor has
    // replaced the active catalog or left it alone.
    QStringList runoffCatalog = {u"汇水面种类=别的配置"_s};
    QStringList lidCatalog = {u"旧设施|1|2|3"_s};
};

// The real dialog, driven as a user would: its texts, 确定 with the typed name, 取消 with none.
TEST(NameInputDialogTest, ReturnsTheTypedNameOnlyOnOk)
{
    NameInputDialog::setTestMode(false);
    struct Case {
        const char *button;
        bool accepted;
        QString text;
    };
    for (const Case &c : {Case{"Button_OK", true, u"植草沟"_s}, Case{"Button_Cancel", false, QString()}}) {
        SCOPED_TRACE(c.button);
        bool seen = false;
        // getName does not return until the dialog closes, so the timer is set first and fires
        // inside the dialog's event loop. A failed ASSERT leaves only the lambda; seen tells
        // afterwards whether it got to the dialog.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<NameInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), u"输入"_s);
            EXPECT_EQ(dialog->findChild<QLabel *>(u"Label_Prompt"_s)->text(), u"请输入名称："_s);
            auto *edit = dialog->findChild<QLineEdit *>(u"Edit_Input"_s);
            EXPECT_EQ(edit->text(), u"起始"_s);
            edit->setText(u"植草沟"_s);
            dialog->findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
        });
        QString text = u"起始"_s;
        EXPECT_EQ(NameInputDialog::getName(nullptr, u"输入"_s, u"请输入名称："_s, text), c.accepted);
        EXPECT_TRUE(seen);
        // The same new name is typed in both cases. Cancel must drop it and the initial text too,
        // so the caller's string ends up empty.
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(CatalogEditorTest, RunoffEditorOpensOnTheDefaultConfigurationInAttributeOrder)
{
    writeConfig(u"另一个"_s, {u"汇水面种类=甲"_s});
    auto editor = openRunoffEditor();
    QTableWidget *grid = editor->grid();
    EXPECT_EQ(editor->windowTitle(), u"配置汇水面 (默认)"_s);
    EXPECT_EQ(headerTexts(grid), (QStringList{u"汇水面种类"_s, u"雨量径流系数φ范围"_s, u"φ默认值"_s,
                                              u"流量径流系数ψ范围"_s, u"ψ默认值"_s, u"属性"_s, u"默认添加"_s}));
    const int widths[] = {215, 120, 60, 120, 60, 110, 60};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
    EXPECT_EQ(editor->configNames(), (QStringList{u"默认"_s, u"另一个"_s}));
    // Opening makes the default configuration the active catalog.
    EXPECT_EQ(runoffCatalog, fileLines(configPath(u"默认"_s)));
    ASSERT_EQ(grid->rowCount(), 2);
    // The file has no range lists and no attribute that names 硬屋面, so those cells are blank. The 是
    // in the last column comes from the line of default kinds.
    EXPECT_EQ(rowCells(grid, 0), (QStringList{u"硬屋面"_s, {}, u"0.9"_s, {}, u"1"_s, {}, u"是"_s}));
    // "绿地" comes first in the file, yet the cell follows the attribute order.
    EXPECT_EQ(cellText(grid, 1, RunoffEditorAttributes), u"广义下沉式绿地|绿地"_s);
    EXPECT_FALSE(editor->isModified());

    // Choosing the other configuration shows it; a blank kind list shows no rows.
    editor->findChild<QComboBox *>(u"ComboBox_RunoffRateDefine"_s)->setCurrentIndex(1);
    EXPECT_EQ(editor->windowTitle(), u"配置汇水面 (另一个)"_s);
    EXPECT_EQ(columnTexts(grid, 0), QStringList{u"甲"_s});
    EXPECT_EQ(runoffCatalog, QStringList{u"汇水面种类=甲"_s});
}

TEST_F(CatalogEditorTest, SavingWritesTheFileRulesAndDropsUnknownDefaultKinds)
{
    // The quotes keep the bar inside the name a|b, so the file lists three kinds, not four. The
    // only rainfall default belongs to the first of them.
    writeConfig(u"默认"_s, {u"汇水面种类=硬屋面|下沉式绿地|\"a|b\""_s, u"雨量径流系数默认值=0.9"_s,
                            u"绿地=下沉式绿地|\"a|b\"|"_s, u"广义下沉式绿地=下沉式绿地|"_s,
                            u"默认汇水面种类=硬屋面|不存在"_s});
    auto editor = openRunoffEditor();
    EXPECT_EQ(cellText(editor->grid(), 1, RunoffEditorRainfallDefault), QString());   // shorter list
    click(editor.get(), u"Button_Save"_s);
    EXPECT_EQ(shownTexts(), QStringList{u"信息: 数据成功保存！\r\n注意：已输入的数据不会改变！"_s});
    // Lists that run along the kinds are padded to three entries, hence two bars even when empty.
    // Attribute lists end with a bar unless they are empty, all six are written in the attribute
    // order, and 不存在 is gone because no row has that name.
    const QStringList expected = {
        u"汇水面种类=硬屋面|下沉式绿地|\"a|b\""_s, u"雨量径流系数参考范围=||"_s, u"雨量径流系数默认值=0.9||"_s,
        u"流量径流系数参考范围=||"_s, u"流量径流系数默认值=||"_s,
        u"广义下沉式绿地=下沉式绿地|"_s, u"绿地=下沉式绿地|\"a|b\"|"_s, u"透水铺装="_s, u"硬化地面="_s,
        u"绿色屋顶="_s, u"建筑屋顶="_s, u"默认汇水面种类=硬屋面"_s};
    EXPECT_EQ(fileBytes(configPath(u"默认"_s)), encodeTextLines(expected, TextEncoding::Gbk));
    EXPECT_EQ(runoffCatalog, expected);
    EXPECT_FALSE(editor->isModified());
}

TEST_F(CatalogEditorTest, AddAsksAgainWithAnEmptyFieldUntilTheNameIsNew)
{
    auto editor = openRunoffEditor();
    // The answers are used in order: the header's own caption, the two existing kinds and a blank
    // name are refused, and the fifth is accepted. toUpper leaves Chinese characters as they are,
    // so the second is simply a duplicate.
    for (const QString &answer : {u"汇水面种类"_s, u"下沉式绿地"_s.toUpper(), u"硬屋面"_s, u"  "_s, u"植草沟"_s})
        NameInputDialog::setNextAnswer(answer);
    click(editor.get(), u"Button_Add"_s);
    ASSERT_EQ(NameInputDialog::asked().size(), 5);
    for (const NameInputDialog::Asked &asked : NameInputDialog::asked()) {
        EXPECT_EQ(asked.caption, u"输入"_s);
        EXPECT_EQ(asked.prompt, u"请输入汇水面名称，不能与已有的重复："_s);
        EXPECT_EQ(asked.initialText, QString());
    }
    QTableWidget *grid = editor->grid();
    ASSERT_EQ(grid->rowCount(), 3);
    // The two range columns and the two default columns start at 0, while the attributes and the
    // default-add cell stay blank.
    EXPECT_EQ(rowCells(grid, 2), (QStringList{u"植草沟"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, {}, {}}));
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 0);
    EXPECT_TRUE(editor->isModified());
    EXPECT_TRUE(MessageBox::shown().isEmpty());   // rejected names are not reported

    NameInputDialog::clearAsked();
    NameInputDialog::setNextAnswer(u"被拒绝"_s.left(0));   // blank, then the queue cancels
    click(editor.get(), u"Button_Add"_s);
    EXPECT_EQ(NameInputDialog::asked().size(), 2);
    EXPECT_EQ(grid->rowCount(), 3);
    // Nothing reaches the file before saving.
    EXPECT_EQ(parseRunoffConfig(fileLines(configPath(u"默认"_s))).kinds.size(), 2);
}

TEST_F(CatalogEditorTest, SaveAsWritesTxtAddsTheNameAndAsksBeforeOverwriting)
{
    writeConfig(u"旧配置"_s, {u"汇水面种类=旧"_s});
    auto editor = openRunoffEditor();
    auto *box = editor->findChild<QComboBox *>(u"ComboBox_RunoffRateDefine"_s);
    // A name of the box (any case) and a name that leaves the folder are asked for again.
    for (const QString &answer : {u"默认"_s, u"../外面"_s, u"我的配置.csv"_s})
        NameInputDialog::setNextAnswer(answer);
    click(editor.get(), u"Button_SaveAS"_s);
    EXPECT_EQ(NameInputDialog::asked().size(), 3);
    EXPECT_EQ(NameInputDialog::asked().first().prompt, u"请输入与现有配置文件不同的名称："_s);
    EXPECT_TRUE(QFile::exists(configPath(u"我的配置"_s)));
    // configPath adds .txt, so chopping four characters leaves a path that ends in .csv. No such
    // file may exist: the typed extension is replaced, not kept.
    EXPECT_FALSE(QFile::exists(configPath(u"我的配置.csv"_s).chopped(4)));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(u"外面.txt"_s)));
    EXPECT_EQ(editor->configNames(), (QStringList{u"默认"_s, u"旧配置"_s, u"我的配置"_s}));
    EXPECT_EQ(box->currentText(), u"我的配置"_s);
    EXPECT_EQ(editor->windowTitle(), u"配置汇水面 (我的配置)"_s);
    EXPECT_EQ(runoffEditorRows(fileLines(configPath(u"我的配置"_s))),
              runoffEditorRows(fileLines(configPath(u"默认"_s))));

    // An existing file that is no item (another extension typed): 否 changes nothing at all.
    const QByteArray before = fileBytes(configPath(u"旧配置"_s));
    struct Case {
        MessageBox::Button answer;
        bool written;
    };
    // The order matters: No has to leave the file as it was for before to hold in the second
    // round, where Yes overwrites it. The box follows only a save that took place.
    for (const Case c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
        SCOPED_TRACE(c.written ? "yes" : "no");
        MessageBox::clearShown();
        // The extension is replaced here too, so this leads to the existing 旧配置.txt although the
        // typed text differs from the item in the box.
        NameInputDialog::setNextAnswer(u"旧配置.dat"_s);
        MessageBox::setNextAnswer(c.answer);
        editor->saveAs();
        ASSERT_FALSE(MessageBox::shown().isEmpty());
        EXPECT_EQ(MessageBox::shown().first().caption, u"确认"_s);
        EXPECT_EQ(MessageBox::shown().first().text, u"文件已经存在，覆盖吗？"_s);
        EXPECT_EQ(fileBytes(configPath(u"旧配置"_s)) != before, c.written);
        EXPECT_EQ(box->currentText(), c.written ? u"旧配置"_s : u"我的配置"_s);
        EXPECT_EQ(editor->configNames().size(), 3);   // the existing item, never a second one
    }
}

TEST_F(CatalogEditorTest, AFailedSaveSaysWhyAndChangesNothing)
{
    // A folder where the new configuration's file would go: the write cannot happen.
    ASSERT_TRUE(QDir(runoffConfigFolder(dir.path())).mkdir(u"挡路.txt"_s));
    auto editor = openRunoffEditor();
    // The folder 挡路.txt already takes the path, so the overwrite question comes first and only the
    // write after Yes fails. Hence two boxes: the question, then the error.
    NameInputDialog::setNextAnswer(u"挡路"_s);
    MessageBox::setNextAnswer(QMessageBox::Yes);   // overwrite
    editor->saveAs();
    ASSERT_EQ(MessageBox::shown().size(), 2);
    EXPECT_EQ(MessageBox::shown().last().caption, u"错误"_s);
    EXPECT_TRUE(MessageBox::shown().last().text.startsWith(u"保存失败，原文件未改变："_s));
    // The failed name enters neither the box nor the title; the old configuration stays the open
    // one.
    EXPECT_EQ(editor->configNames(), QStringList{u"默认"_s});
    EXPECT_EQ(editor->windowTitle(), u"配置汇水面 (默认)"_s);
}

TEST_F(CatalogEditorTest, AttributePopupWritesCheckedNamesInListOrder)
{
    auto editor = openRunoffEditor();
    QTableWidget *grid = editor->grid();
    grid->setCurrentCell(0, RunoffEditorAttributes);
    AttributeListPopup *popup = editor->attributePopup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->list()->objectName(), u"CheckListBox_Runoff_Option"_s);
    EXPECT_EQ(popup->height(), AttributeListPopup::PopupHeight);
    const QRect cell = grid->visualRect(grid->model()->index(0, RunoffEditorAttributes));
    EXPECT_EQ(popup->width(), cell.width());
    // The pop-up hangs 2 pixels below the cell. It is placed in screen coordinates, and the cell's
    // corner is mapped from the viewport, not from the grid with its headers.
    EXPECT_EQ(popup->pos(), grid->viewport()->mapToGlobal(cell.bottomLeft()) + QPoint(0, 2));
    EXPECT_EQ(popup->checkedText(), QString());
    // Checked in the opposite order of the list.
    popup->setChecked(u"建筑屋顶"_s, true);
    popup->setChecked(u"透水铺装"_s, true);
    popup->hide();
    EXPECT_EQ(cellText(grid, 0, RunoffEditorAttributes), u"透水铺装|建筑屋顶"_s);
    EXPECT_TRUE(editor->isModified());

    // The pop-up opens with the cell's names checked (blanks around names ignored).
    setCellText(grid, 1, RunoffEditorAttributes, u" 绿地 |未知|广义下沉式绿地"_s);
    grid->setCurrentCell(1, RunoffEditorAttributes);
    ASSERT_TRUE(popup->isVisible());
    // 未知 is no item of the list, so it cannot be checked and is lost when the pop-up writes back.
    EXPECT_EQ(popup->checkedText(), u"广义下沉式绿地|绿地"_s);
    popup->setChecked(u"绿地"_s, false);
    // Escape closes the pop-up but does not discard: the name unchecked before it also leaves the
    // cell.
    QTest::keyClick(popup->list(), Qt::Key_Escape);   // the list passes keys it does not use on
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(cellText(grid, 1, RunoffEditorAttributes), u"广义下沉式绿地"_s);
}

TEST_F(CatalogEditorTest, DefaultAddDropDownOffersBlankAndYes)
{
    auto editor = openRunoffEditor();
    QTableWidget *grid = editor->grid();
    grid->setCurrentCell(1, RunoffEditorAddByDefault);
    QApplication::processEvents();
    auto *box = grid->viewport()->findChild<QComboBox *>(u"ComboBox_DefaultAdd"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QString());
    EXPECT_EQ(box->itemText(1), u"是"_s);
    EXPECT_EQ(box->currentIndex(), 0);
    box->setCurrentIndex(1);
    // Setting the index from code does not emit activated, the signal of a user's choice, so the
    // test emits it itself to have the choice taken over.
    emit box->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(cellText(grid, 1, RunoffEditorAddByDefault), u"是"_s);
    click(editor.get(), u"Button_Save"_s);
    EXPECT_EQ(parseRunoffConfig(fileLines(configPath(u"默认"_s))).defaultKinds,
              (QStringList{u"硬屋面"_s, u"下沉式绿地"_s}));
}

TEST_F(CatalogEditorTest, RowsMoveAndDeleteAfterTheQuestion)
{
    auto editor = openRunoffEditor();
    QTableWidget *grid = editor->grid();
    grid->setCurrentCell(0, 2);
    click(editor.get(), u"Button_MoveUp"_s);   // already first: nothing
    EXPECT_EQ(columnTexts(grid, 0), (QStringList{u"硬屋面"_s, u"下沉式绿地"_s}));
    // A move that has no place to go is not an edit, or closing would ask about nothing.
    EXPECT_FALSE(editor->isModified());
    click(editor.get(), u"Button_MoveDown"_s);
    EXPECT_EQ(columnTexts(grid, 0), (QStringList{u"下沉式绿地"_s, u"硬屋面"_s}));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(cellText(grid, 1, RunoffEditorAddByDefault), u"是"_s);   // the whole row moved
    click(editor.get(), u"Button_MoveDown"_s);                        // already last: nothing
    EXPECT_EQ(grid->currentRow(), 1);

    auto *deleteButton = editor->findChild<QPushButton *>(u"button_AddRunoff"_s);
    EXPECT_EQ(deleteButton->toolTip(), u"删除当前行"_s);
    // The answer is queued before the click because the question is asked and answered inside it.
    // Cancel leaves the row in place; the second click, answered with Ok, deletes it.
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    deleteButton->click();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(MessageBox::shown().last().text, u"确定删除汇水面[硬屋面]吗？"_s);
    EXPECT_EQ(MessageBox::shown().last().caption, u"确认"_s);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    deleteButton->click();
    EXPECT_EQ(columnTexts(grid, 0), QStringList{u"下沉式绿地"_s});
}

// The question before unsaved edits are dropped, for closing and for another configuration.
TEST_F(CatalogEditorTest, UnsavedEditsAreSavedDroppedOrKeptAsAnswered)
{
    writeConfig(u"另一个"_s, {u"汇水面种类=甲"_s});
    const QByteArray original = fileBytes(configPath(u"默认"_s));
    struct Case {
        MessageBox::Button answer;
        bool closed;
        bool saved;
    };
    const Case cases[] = {{QMessageBox::Yes, true, true}, {QMessageBox::No, true, false},
                          {QMessageBox::Cancel, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // The Yes round writes the file, so every round, and the second half of each, starts again
        // from the original bytes.
        ASSERT_TRUE(writeBytes(configPath(u"默认"_s), original));

        // Closing.
        auto editor = openRunoffEditor();
        setCellText(editor->grid(), 0, RunoffEditorRainfallDefault, u"0.85"_s);
        MessageBox::clearShown();
        MessageBox::setNextAnswer(c.answer);
        click(editor.get(), u"SpeedButton1"_s);
        ASSERT_FALSE(MessageBox::shown().isEmpty());
        EXPECT_EQ(MessageBox::shown().first().caption, u"询问"_s);
        EXPECT_EQ(MessageBox::shown().first().text, u"是否保存修改？"_s);
        EXPECT_EQ(editor->isVisible(), !c.closed);
        EXPECT_EQ(fileBytes(configPath(u"默认"_s)) != original, c.saved);
        if (!c.closed) {   // the title bar's close asks too
            // After Cancel the window is still open with its edits, so the other way to close it
            // must ask again. That makes two boxes since the record was cleared.
            MessageBox::setNextAnswer(QMessageBox::Cancel);
            EXPECT_FALSE(editor->close());
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(MessageBox::shown().size(), 2);
        }
        EXPECT_EQ(editor->isModified(), !c.saved);   // dropped edits go with the window

        // Choosing another configuration.
        ASSERT_TRUE(writeBytes(configPath(u"默认"_s), original));
        // The second half gets a new editor, which reads the restored file, so its only edit is
        // the one made below.
        editor = openRunoffEditor();
        setCellText(editor->grid(), 1, RunoffEditorFlowDefault, u"0.3"_s);
        auto *box = editor->findChild<QComboBox *>(u"ComboBox_RunoffRateDefine"_s);
        MessageBox::setNextAnswer(c.answer);
        // Changing the index is enough to bring up the question. On Cancel the box has to go back
        // to index 0, or it would name a configuration that the grid does not show.
        box->setCurrentIndex(1);
        EXPECT_EQ(box->currentIndex(), c.closed ? 1 : 0);
        EXPECT_EQ(columnTexts(editor->grid(), 0).first(), c.closed ? u"甲"_s : u"硬屋面"_s);
        // Yes saves to the configuration that is being left, not to the one chosen. Row 1 was
        // edited, so its value is entry 1 of the flow defaults.
        EXPECT_EQ(parseRunoffConfig(fileLines(configPath(u"默认"_s))).flowDefaults.value(1) == u"0.3"_s, c.saved);
        EXPECT_EQ(editor->isModified(), !c.closed);
    }
}

TEST_F(CatalogEditorTest, LongCellsHintTheirTextLineByLine)
{
    auto editor = openRunoffEditor();
    QTableWidget *grid = editor->grid();
    // The 110 pixels passed below are the width of the attribute column. A text that fits gets no
    // hint; a longer one is split at its bars, one name to a line.
    const QFontMetrics metrics = grid->fontMetrics();
    EXPECT_EQ(CatalogEditor::longCellHint(u"绿地"_s, metrics, 110), QString());
    EXPECT_EQ(CatalogEditor::longCellHint(u"广义下沉式绿地|绿地|透水铺装"_s, metrics, 110),
              u"广义下沉式绿地\n绿地\n透水铺装"_s);

    setCellText(grid, 1, RunoffEditorAttributes, u"广义下沉式绿地|绿地|透水铺装|硬化地面"_s);
    const QRect cell = grid->visualRect(grid->model()->index(1, RunoffEditorAttributes));
    // The event goes straight to the viewport, at the cell's centre, instead of waiting for the
    // mouse to rest there.
    QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), u"广义下沉式绿地\n绿地\n透水铺装\n硬化地面"_s);
    // The tip belongs to the whole process and could otherwise still be showing in the next test.
    QToolTip::hideText();
}

// A typo in a number column would reach every zone created later: both editors refuse it.
TEST_F(CatalogEditorTest, CellsThatAreNotNumbersAreMarkedAndRefused)
{
    ASSERT_TRUE(writeTextFile(lidPath(), {u"雨水罐|100|80|80~90"_s}));
    struct Case {
        bool lid;
        int row;
        int column;
        QString text;
        QString message;
    };
    // Some of the texts pass for numbers at a glance: a letter l for the 1, a comma for the point,
    // a percent sign at the end. The message names the row, the column and the text, so that the
    // user can find the cell.
    const Case cases[] = {
        {false, 1, RunoffEditorRainfallDefault, u"0.l5"_s, u"汇水面[下沉式绿地]的“φ默认值”不是数字：0.l5"_s},
        {false, 0, RunoffEditorFlowDefault, u"1,0"_s, u"汇水面[硬屋面]的“ψ默认值”不是数字：1,0"_s},
        {true, 0, 1, u"百"_s, u"LID设施[雨水罐]的“默认孔隙率%”不是数字：百"_s},
        {true, 0, 2, u"80%"_s, u"LID设施[雨水罐]的“默认污染物去除率%”不是数字：80%"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const QString path = c.lid ? lidPath() : configPath(u"默认"_s);
        const QByteArray before = fileBytes(path);
        std::unique_ptr<CatalogEditor> editor;
        if (c.lid)
            editor = std::make_unique<LidCatalogEditor>(dir.path(), lidCatalog);
        else
            editor = std::make_unique<RunoffCatalogEditor>(dir.path(), runoffCatalog);
        // Ranges are free text and blanks stay allowed.
        setCellText(editor->grid(), 0, c.lid ? 3 : RunoffEditorRainfallRange, u"约0.5"_s);
        // The blank goes into the first number column of row 0, unless that is the cell under
        // test, which is about to be filled anyway. The third case, LID row 0 and column 1, is
        // such a cell.
        if (c.row != 0 || c.column != (c.lid ? 1 : RunoffEditorRainfallDefault))
            setCellText(editor->grid(), 0, c.lid ? 1 : RunoffEditorRainfallDefault, u"  "_s);
        setCellText(editor->grid(), c.row, c.column, c.text);
        MessageBox::clearShown();
        EXPECT_FALSE(editor->save());
        ASSERT_EQ(MessageBox::shown().size(), 1);
        EXPECT_EQ(MessageBox::shown().first().caption, u"错误"_s);
        EXPECT_TRUE(MessageBox::shown().first().text.startsWith(c.message)) << MessageBox::shown().first().text.toStdString();
        EXPECT_EQ(editor->grid()->item(c.row, c.column)->background().color(), QColor(255, 0, 0));
        // A refused save must leave the file's bytes alone and the edits pending, so that nothing
        // typed is lost.
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_TRUE(editor->isModified());

        // Corrected, the mark goes and the save goes through.
        setCellText(editor->grid(), c.row, c.column, u"0.5"_s);
        // The mark goes with the correction itself, before the next save is tried.
        EXPECT_EQ(editor->grid()->item(c.row, c.column)->background().style(), Qt::NoBrush);
        EXPECT_TRUE(editor->save());
        EXPECT_NE(fileBytes(path), before);
    }
}

// A file that already holds a typo: saving is refused each time, but marking it is no edit, so
// closing does not ask about edits that were never made.
TEST_F(CatalogEditorTest, ATypoFromTheFileIsRefusedWithoutCountingAsAnEdit)
{
    writeConfig(u"默认"_s, {u"汇水面种类=硬屋面"_s, u"雨量径流系数默认值=O.9"_s});
    auto editor = openRunoffEditor();
    EXPECT_FALSE(editor->save());
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(MessageBox::shown().size(), 2);
    EXPECT_FALSE(editor->isModified());
    click(editor.get(), u"SpeedButton1"_s);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(MessageBox::shown().size(), 2);
}

TEST_F(CatalogEditorTest, LidEditorShowsFacilityLinesAndSavesOnlyThem)
{
    // Three facility lines stand among comments and blank lines. One is padded with blanks, and
    // one has only two of its four fields.
    const QStringList lines = {u"// 说明"_s, u""_s, u"下沉式绿地|100|0|—"_s, u"   "_s,
                               u"  雨水罐|100|80|80~90  "_s, u"// 另一条"_s, u"渗井|100"_s};
    ASSERT_TRUE(writeTextFile(lidPath(), lines, TextEncoding::Utf8Bom));
    LidCatalogEditor editor(dir.path(), lidCatalog);
    editor.show();
    QTableWidget *grid = editor.grid();
    EXPECT_EQ(editor.windowTitle(), u"配置LID设施"_s);
    EXPECT_EQ(headerTexts(grid), (QStringList{u"LID设施名称"_s, u"默认孔隙率%"_s, u"默认污染物去除率%"_s,
                                              u"污染物去除率参考范围"_s}));
    EXPECT_EQ(grid->columnWidth(3), 160);
    // The active catalog takes the file's lines as they are, comments included; only the grid
    // leaves them out.
    EXPECT_EQ(lidCatalog, lines);
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(rowCells(grid, 1), (QStringList{u"雨水罐"_s, u"100"_s, u"80"_s, u"80~90"_s}));
    EXPECT_EQ(rowCells(grid, 2), (QStringList{u"渗井"_s, u"100"_s, {}, {}}));
    EXPECT_EQ(editor.findChild<QPushButton *>(u"button_Delete"_s)->toolTip(), u"删除当前行"_s);

    NameInputDialog::setNextAnswer(u"雨水罐"_s);
    NameInputDialog::setNextAnswer(u"LID设施名称"_s);
    NameInputDialog::setNextAnswer(u"植草沟"_s);
    click(&editor, u"Button_Add"_s);
    EXPECT_EQ(NameInputDialog::asked().size(), 3);
    EXPECT_EQ(NameInputDialog::asked().first().prompt, u"请输LID设施名称，不能与已有的重复："_s);
    EXPECT_EQ(rowCells(grid, 3), (QStringList{u"植草沟"_s, u"0"_s, u"0"_s, u"0"_s}));
    // The new row is the last one. Moving it up puts it before 渗井, and the current row goes with
    // it from 3 to 2.
    grid->setCurrentCell(3, 1);
    click(&editor, u"Button_MoveUp"_s);
    EXPECT_EQ(grid->currentRow(), 2);

    click(&editor, u"Button_Save"_s);
    // The file is written from the grid: comments and blank lines are gone, the padding is
    // trimmed, and 渗井 gets its missing fields as empty ones.
    const QStringList saved = {u"下沉式绿地|100|0|—"_s, u"雨水罐|100|80|80~90"_s, u"植草沟|0|0|0"_s,
                               u"渗井|100||"_s};
    // Read with a BOM, written with one.
    EXPECT_EQ(fileBytes(lidPath()), encodeTextLines(saved, TextEncoding::Utf8Bom));
    EXPECT_EQ(lidCatalog, saved);
    EXPECT_EQ(MessageBox::shown().last().text, u"数据成功保存！\r\n注意：已输入的数据不会改变！"_s);
    EXPECT_FALSE(editor.isModified());
}

TEST_F(CatalogEditorTest, LidEditorWithoutItsFileSaysSoAndSavesANewOne)
{
    LidCatalogEditor editor(dir.path(), lidCatalog);
    // The constructor already reports the missing file; the window has not been shown at this
    // point.
    EXPECT_EQ(shownTexts(), QStringList{u"错误: 出错：没有发现配置文件！！！"_s});
    EXPECT_EQ(editor.grid()->rowCount(), 0);
    EXPECT_EQ(lidCatalog, QStringList{u"旧设施|1|2|3"_s});   // the active catalog stays
    EXPECT_TRUE(editor.save());
    EXPECT_TRUE(QFile::exists(lidPath()));
    // No rows make an empty file. As fileBytes gives the same result for a missing file, it takes
    // the existence check before it to prove that one was written.
    EXPECT_EQ(fileBytes(lidPath()), QByteArray());
    // The failed load kept the old catalog, but a save replaces it with the rows of the grid, here
    // none.
    EXPECT_TRUE(lidCatalog.isEmpty());
}

} // namespace
} // namespace drellow::ui::test
