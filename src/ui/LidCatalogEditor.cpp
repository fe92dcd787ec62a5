/*
 * Edits the LID catalog as a grid, on top of the row handling that CatalogEditor supplies. Loading
 * goes from the file through the active catalog's lines into the grid; saving goes from the grid
 * straight to the file and then loads it again. Edits therefore reach the active catalog only by
 * way of a successful save. That catalog is the caller's own list, held by reference, so it must
 * outlive the editor.
 */
#include "ui/LidCatalogEditor.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/textfile.h"
#include "data/catalog_files.h"
#include "data/lid_catalog.h"
#include "ui/MessageBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

// Column numbers of the grid; they must follow the order of the headers given to createGrid and of
// the cells in newRowCells.
enum LidEditorColumn { LidEditorName, LidEditorPorosity, LidEditorRemoval, LidEditorRange };

} // namespace

LidCatalogEditor::LidCatalogEditor(const QString &programFolder, QStringList &lidCatalog, QWidget *parent)
    : CatalogEditor(parent)
    , programFolder_(programFolder)
    , catalog_(lidCatalog)
{
    setObjectName(u"FormCustomLID"_s);
    // Its own title: the runoff editor's would send the user looking for kinds here.
    setWindowTitle(u"配置LID设施"_s);
    QTableWidget *table = createGrid(u"StringGrid_LID"_s,
                                     {u"LID设施名称"_s, u"默认孔隙率%"_s, u"默认污染物去除率%"_s, u"污染物去除率参考范围"_s},
                                     {200, 100, 130, 160});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table, 1);
    layout->addWidget(buildCommandPanel());
    resize(634, 642);
    // Comes after createGrid because it fills the grid. The result can be ignored, as a failure
    // has already been reported.
    loadCatalog();
}

QWidget *LidCatalogEditor::buildCommandPanel()
{
    auto *panel = new QWidget(this);
    panel->setFixedHeight(34);
    auto *bar = new QHBoxLayout(panel);
    bar->setContentsMargins(4, 2, 4, 2);
    connect(addCommandButton(bar, u"Button_MoveUp"_s, u"向上移动"_s), &QPushButton::clicked, this,
            &CatalogEditor::moveCurrentRowUp);
    connect(addCommandButton(bar, u"Button_MoveDown"_s, u"向下移动"_s), &QPushButton::clicked, this,
            &CatalogEditor::moveCurrentRowDown);
    connect(addCommandButton(bar, u"Button_Save"_s, u"保存"_s), &QPushButton::clicked, this,
            &LidCatalogEditor::save);
    connect(addCommandButton(bar, u"Button_Add"_s, u"添加一行"_s), &QPushButton::clicked, this,
            &CatalogEditor::addRow);
    connect(addCommandButton(bar, u"button_Delete"_s, u"删除一行"_s, u"删除当前行"_s), &QPushButton::clicked,
            this, &CatalogEditor::deleteCurrentRow);
    // The stretch pushes the close button to the right-hand end, away from the editing commands.
    bar->addStretch();
    connect(addCommandButton(bar, u"button_Close"_s, u"关闭"_s, u"关闭"_s), &QPushButton::clicked, this,
            &CatalogEditor::reject);
    return panel;
}

bool LidCatalogEditor::loadCatalog()
{
    // Read each time: after the first save of an installed program the user's copy is the one to show.
    const QString path = lidCatalogPath(programFolder_);
    if (!QFileInfo(path).isFile()) {
        MessageBox::error(this, u"出错：没有发现配置文件！！！"_s);
        return false;
    }
    // Read into a local first, so a failed read leaves both the active catalog and the grid
    // untouched.
    TextLines text;
    QString error;
    if (!readTextFile(path, text, &error)) {
        MessageBox::error(this, error);
        return false;
    }
    catalog_ = text.lines;
    showRows(lidEditorRows(catalog_));
    return true;
}

bool LidCatalogEditor::save()
{
    // The range column is left out of the check, as it holds a range and not a single number. A
    // refusal ends the save before anything is written.
    if (!checkNumericCells({LidEditorPorosity, LidEditorRemoval}, u"LID设施"_s))
        return false;
    QString error;
    // The save path is asked for separately and need not be the path the catalog was loaded from.
    if (!writeCatalogFile(lidCatalogSavePath(programFolder_), lidCatalogLines(rows()), &error)) {
        MessageBox::error(this, u"保存失败，原文件未改变：\r\n"_s + error);
        return false;
    }
    // Reading back brings the active catalog and the grid to what was just written; the path is
    // looked up afresh, so a newly created user copy is picked up.
    loadCatalog();
    MessageBox::information(this, u"数据成功保存！\r\n注意：已输入的数据不会改变！"_s);
    return true;
}

QString LidCatalogEditor::addPrompt() const
{
    return u"请输LID设施名称，不能与已有的重复："_s;
}

QStringList LidCatalogEditor::newRowCells(const QString &name) const
{
    // One cell for each column in grid order, with only the name filled in and the rest starting
    // at 0.
    return {name, u"0"_s, u"0"_s, u"0"_s};
}

QString LidCatalogEditor::deleteQuestion(const QString &name) const
{
    return u"确定删除LID设施["_s + name + u"]吗？"_s;
}

} // namespace drellow::ui
