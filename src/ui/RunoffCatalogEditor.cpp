/*
 * Edits runoff configurations, one at a time, as rows of a grid. Choosing a configuration in the
 * box reads its file into the borrowed catalogue and rebuilds the rows from it; saving writes the
 * rows to a file and then loads the configuration again, so that the catalogue takes the saved
 * rows. The shown index and name change on successful loads alone, which lets chooseConfig notice
 * a failed switch and go back. Two columns have editors of their own: a pop-up for attributes,
 * whose text comes back when it closes, and a drop-down for the last column.
 */
#include "ui/RunoffCatalogEditor.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "data/catalog_files.h"
#include "data/runoff_catalog.h"
#include "ui/AttributeListPopup.h"
#include "ui/GridCells.h"
#include "ui/MessageBox.h"
#include "ui/NameInputDialog.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

// Seven headings, matched by position with the seven widths in the constructor and the seven cells
// of newRowCells; a change of columns has to reach all three.
const QStringList &gridHeaders()
{
    static const QStringList headers = {u"汇水面种类"_s, u"雨量径流系数φ范围"_s, u"φ默认值"_s,
                                        u"流量径流系数ψ范围"_s, u"ψ默认值"_s, u"属性"_s, u"默认添加"_s};
    return headers;
}

// The "默认添加" cell is edited with a drop-down of "" and "是" over the cell, whose list opens
// at once; choosing an item writes it.
class DefaultAddDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (index.column() != RunoffEditorAddByDefault)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->setObjectName(u"ComboBox_DefaultAdd"_s);
        box->addItems({QString(), runoffAddByDefaultText()});
        // The activated signal comes from a user's choice, even of the item already selected, so
        // setting the index in setEditorData commits nothing. The cast is needed because
        // createEditor is const and the two emitted signals are not.
        connect(box, &QComboBox::activated, this, [this, box] {
            auto *self = const_cast<DefaultAddDelegate *>(this);
            emit self->commitData(box);
            emit self->closeEditor(box);
        });
        // The view places the editor after this method returns, so the list waits for the event
        // loop before it opens under the box. With box as the context, the call lapses if the
        // editor is destroyed first.
        QTimer::singleShot(0, box, &QComboBox::showPopup);
        return box;
    }

    // A cell text that is neither of the two items gives index -1, and setModelData then leaves
    // the cell alone, so closing the editor without a choice does not wipe an unexpected value.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentIndex(box->findText(index.data().toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            if (box->currentIndex() >= 0)
                model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        if (qobject_cast<QComboBox *>(editor))
            editor->setGeometry(option.rect.adjusted(0, 1, 0, 0));
        else
            QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    }
};

} // namespace

// runoffCatalog is kept by reference, so the caller's list must outlive the editor.
// buildCommandPanel has to run before configBox_ is filled, as it creates the box.
RunoffCatalogEditor::RunoffCatalogEditor(const QString &programFolder, QStringList &runoffCatalog,
                                         QWidget *parent)
    : CatalogEditor(parent)
    , programFolder_(programFolder)
    , catalog_(runoffCatalog)
{
    setObjectName(u"FormCustomRunoff"_s);
    setWindowTitle(u"配置汇水面"_s);
    QTableWidget *table = createGrid(u"StringGrid_RunoffRate"_s, gridHeaders(), {215, 120, 60, 120, 60, 110, 60});
    // setItemDelegate takes no ownership; the table, as parent, deletes the delegate.
    table->setItemDelegate(new DefaultAddDelegate(table));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table, 1);
    layout->addWidget(buildInformationPanel());
    layout->addWidget(buildCommandPanel());

    // A screen less than 900 wide gives the dialog its whole available width: 850 gives 850, while
    // 1366 leaves 784.
    int width = 784;
    if (const QScreen *screen = parent ? parent->screen() : this->screen())
        if (screen->availableGeometry().width() < 900)
            width = screen->availableGeometry().width();
    resize(width, 642);

    attributePopup_ = new AttributeListPopup(runoffAttributeKeys(), this);
    connect(attributePopup_, &AttributeListPopup::closed, this, &RunoffCatalogEditor::writeAttributes);
    // Moving to a cell opens its editor at once, except while the program itself is showing or
    // changing rows.
    connect(table, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (!isShowingRows() && !isChangingSilently())
            openCellEditor(row, column);
    });
    // A click on the cell that is already current sends no currentCellChanged, so this handler
    // reopens a closed pop-up. The visibility test avoids opening it twice for one click.
    connect(table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == RunoffEditorAttributes && !attributePopup_->isVisible())
            openCellEditor(row, column);
    });

    // The box is filled before its signal is connected, so the first load is the one explicit call
    // below and not a side effect of the index change.
    configBox_->addItems(listRunoffConfigs(programFolder_));
    configBox_->setCurrentIndex(0);
    connect(configBox_, &QComboBox::currentIndexChanged, this, &RunoffCatalogEditor::chooseConfig);
    loadSelectedConfig();
}

QWidget *RunoffCatalogEditor::buildInformationPanel()
{
    auto *panel = new QWidget(this);
    panel->setFixedHeight(69);
    auto *layout = new QHBoxLayout(panel);
    const auto column = [panel](const QStringList &lines) {
        auto *box = new QVBoxLayout;
        for (const QString &line : lines)
            box->addWidget(new QLabel(line, panel));
        return box;
    };
    layout->addLayout(column({u"1、下沉式绿地率 = 广义下沉式绿地面积 / 绿地面积"_s,
                              u"2、透水铺装率 = 透水铺装面积 / 硬化地面面积"_s,
                              u"3、绿色屋顶率 = 绿色屋顶面积 / 建筑屋顶面积"_s}));
    auto *line = new QFrame(panel);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addLayout(column({u"属性包括：广义下沉式绿地、 绿地、透水铺装、硬化地面、绿色屋顶、建筑屋顶；"_s,
                              u"一种汇水面可能对应几种属性，比如下沉式绿地既属于广义下沉绿地，也属于绿地；"_s,
                              u"可以根据当地实际情况调节。"_s}), 1);
    return panel;
}

QWidget *RunoffCatalogEditor::buildCommandPanel()
{
    auto *panel = new QWidget(this);
    panel->setFixedHeight(34);
    auto *bar = new QHBoxLayout(panel);
    bar->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(u"径流系数配置文件："_s, panel);
    label->setObjectName(u"Label7"_s);
    bar->addWidget(label);
    configBox_ = new QComboBox(panel);
    configBox_->setObjectName(u"ComboBox_RunoffRateDefine"_s);
    configBox_->setMinimumWidth(110);
    bar->addWidget(configBox_);
    connect(addCommandButton(bar, u"Button_MoveUp"_s, u"向上移动"_s), &QPushButton::clicked, this,
            &CatalogEditor::moveCurrentRowUp);
    connect(addCommandButton(bar, u"Button_MoveDown"_s, u"向下移动"_s), &QPushButton::clicked, this,
            &CatalogEditor::moveCurrentRowDown);
    connect(addCommandButton(bar, u"Button_SaveAS"_s, u"另存为..."_s), &QPushButton::clicked, this,
            &RunoffCatalogEditor::saveAs);
    // The lambda drops the button's checked flag and passes no typed name, which saves under the
    // shown configuration.
    connect(addCommandButton(bar, u"Button_Save"_s, u"保存"_s), &QPushButton::clicked, this,
            [this] { saveConfig(); });
    connect(addCommandButton(bar, u"Button_Add"_s, u"添加一行"_s), &QPushButton::clicked, this,
            &CatalogEditor::addRow);
    connect(addCommandButton(bar, u"button_AddRunoff"_s, u"删除一行"_s, u"删除当前行"_s),
            &QPushButton::clicked, this, &CatalogEditor::deleteCurrentRow);
    bar->addStretch();
    connect(addCommandButton(bar, u"SpeedButton1"_s, u"关闭"_s, u"关闭配置窗口"_s), &QPushButton::clicked,
            this, &CatalogEditor::reject);
    return panel;
}

QStringList RunoffCatalogEditor::configNames() const
{
    QStringList names;
    for (int i = 0; i < configBox_->count(); ++i)
        names.append(configBox_->itemText(i));
    return names;
}

int RunoffCatalogEditor::selectedConfigIndex() const
{
    return configBox_->currentIndex();
}

void RunoffCatalogEditor::loadSelectedConfig()
{
    const QString name = configBox_->currentText();
    // On failure the shown index, name, title and rows stay as they were; chooseConfig reads the
    // unchanged index as a failed switch.
    const Status loaded = loadRunoffConfig(runoffConfigPath(programFolder_, name), catalog_);
    if (!loaded) {
        // A configuration without a file shows the rows as they were; an unreadable one says so.
        if (loaded.code() != ErrorCode::FileMissing)
            MessageBox::failure(this, loaded.error());
        return;
    }
    shownConfigIndex_ = configBox_->currentIndex();
    shownConfigName_ = name;
    setWindowTitle(u"配置汇水面 ("_s + name + u')');
    showRows(runoffEditorRows(catalog_));
}

// The box has already moved when this runs. With 0 shown and 2 chosen, it is put back to 0 for the
// question, set to 2 for the load, and returned to 0 if shownConfigIndex_ has not become 2. While
// nothing has loaded yet (-1), the question is skipped and there is no position to return to.
void RunoffCatalogEditor::chooseConfig(int index)
{
    if (index == shownConfigIndex_)
        return;
    const int shown = shownConfigIndex_;
    const auto select = [this](int position) {
        const QSignalBlocker blocker(configBox_);
        configBox_->setCurrentIndex(position);
    };
    if (shown >= 0) {
        // Unsaved edits belong to the configuration still shown: the box shows it while the
        // question is open, and stays there when the edits stay.
        select(shown);
        if (!resolveUnsavedEdits())
            return;
        select(index);
    }
    loadSelectedConfig();
    if (shownConfigIndex_ != index && shown >= 0) {
        MessageBox::error(this, u"错误：没有发现对应的汇水面种类和径流系数配置文件！"_s);
        select(shown);
    }
}

bool RunoffCatalogEditor::isConfigName(const QString &name) const
{
    for (int i = 0; i < configBox_->count(); ++i)
        if (configBox_->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool RunoffCatalogEditor::saveConfig(const QString &typedName)
{
    if (!checkNumericCells({RunoffEditorRainfallDefault, RunoffEditorFlowDefault}, u"汇水面"_s))
        return false;
    const bool newName = !typedName.isEmpty();
    const QString name = newName ? runoffConfigNameFromTyped(typedName)
                                 : (shownConfigName_.isEmpty() ? configBox_->currentText() : shownConfigName_);
    const QString path = runoffConfigPath(programFolder_, name);
    // Saving under the shown name overwrites its file without asking; the question is for typed
    // names.
    if (newName && QFileInfo::exists(path)
        && MessageBox::confirm(this, u"文件已经存在，覆盖吗？"_s, QMessageBox::Question,
                               QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    QString error;
    // An installed program keeps the user's configurations in the user's folder, never beside itself.
    if (!writeCatalogFile(runoffConfigSavePath(programFolder_, name), runoffConfigLinesFromRows(rows()), &error)) {
        MessageBox::error(this, u"保存失败，原文件未改变：\r\n"_s + error);
        return false;
    }
    // The new index must not reach chooseConfig, which would ask about unsaved edits although they
    // have just been written. The load below updates the shown state instead.
    const QSignalBlocker blocker(configBox_);
    if (newName) {
        int index = configBox_->findText(name, Qt::MatchFixedString);   // without regard to case
        if (index < 0) {
            configBox_->addItem(name);
            index = configBox_->count() - 1;
        }
        configBox_->setCurrentIndex(index);
    } else {
        configBox_->setCurrentIndex(shownConfigIndex_ >= 0 ? shownConfigIndex_ : configBox_->currentIndex());
    }
    MessageBox::information(this, u"数据成功保存！\r\n注意：已输入的数据不会改变！"_s);
    loadSelectedConfig();
    return true;
}

void RunoffCatalogEditor::saveAs()
{
    // The check sees the text as typed, whereas saveConfig derives the final name from it; a clash
    // with an existing file that appears only then is met by the overwrite question there.
    const std::optional<QString> name = NameInputDialog::askUntilAccepted(
        this, u"输入"_s, u"请输入与现有配置文件不同的名称："_s, [this](const QString &text) {
            if (isConfigName(text))
                return false;
            if (!isUsableRunoffConfigName(text)) {
                MessageBox::error(this, u"名称不能包含文件夹或以下字符：\\ / : * ? \" < > |"_s);
                return false;
            }
            return true;
        });
    if (name)
        saveConfig(*name);
}

QString RunoffCatalogEditor::addPrompt() const
{
    return u"请输入汇水面名称，不能与已有的重复："_s;
}

// The two defaults start as "0" because saveConfig checks those columns for numbers. The blank
// last cells mean no attributes and not added by default.
QStringList RunoffCatalogEditor::newRowCells(const QString &name) const
{
    return {name, u"0"_s, u"0"_s, u"0"_s, u"0"_s, QString(), QString()};
}

QString RunoffCatalogEditor::deleteQuestion(const QString &name) const
{
    return u"确定删除汇水面["_s + name + u"]吗？"_s;
}

void RunoffCatalogEditor::openCellEditor(int row, int column)
{
    QTableWidget *table = grid();
    // currentCellChanged reports row -1 when the grid has no current cell, hence the range test.
    if (row < 0 || row >= table->rowCount())
        return;
    if (column == RunoffEditorAttributes) {
        // Kept for writeAttributes, because the pop-up's text arrives only when it closes. The
        // cell's rectangle is in viewport coordinates and is mapped to the screen for placing the
        // pop-up.
        attributeRow_ = row;
        const QRect cell = table->visualRect(table->model()->index(row, column));
        const QRect global(table->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        attributePopup_->showBelow(global, cellText(table, row, column));
    } else if (column == RunoffEditorAddByDefault) {
        // editItem needs an item, and a cell that was never filled has none.
        if (!table->item(row, column))
            table->setItem(row, column, new QTableWidgetItem);
        table->editItem(table->item(row, column));
    }
}

void RunoffCatalogEditor::writeAttributes(const QString &text)
{
    // The row is tested again in case the grid has shrunk since the pop-up opened. Resetting it to
    // -1 keeps a further closed signal from writing there.
    if (attributeRow_ >= 0 && attributeRow_ < grid()->rowCount())
        setCellText(grid(), attributeRow_, RunoffEditorAttributes, text);
    attributeRow_ = -1;
}

} // namespace drellow::ui
