// The custom control-rate editor, its estimator and the table from daily rainfall, with the real
// rainfall database and custom file of a main window started on a private program folder.
#include "ui_fixture.h"

#include <functional>

#include <QCheckBox>
#include <QDate>
#include <QSpinBox>
#include <QTimer>

#include "data/custom_control_rates.h"
#include "data/regions.h"
#include "ui/CustomControlRateDialog.h"
#include "ui/DailyRainfallDialog.h"
#include "ui/RainfallEstimatorDialog.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

// Runs act on the dialog of type D as soon as it is the active modal window. A dialog still
// open after act is closed (and the test fails), so no modal loop is left waiting.
template <class D>
void whenShown(std::function<void(D *)> act)
{
    // Polls from a timer, because the click that opens the dialog does not return until the dialog
    // closes; call this before that click. The timer has no parent and deletes itself in both
    // outcomes. tries is shared through a pointer, as a lambda that is not mutable cannot change
    // its own captures.
    auto *timer = new QTimer;
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            // Stopped before act runs: act may process events itself, as acceptTable does while it
            // waits, and a live timer would then call act a second time. deleteLater is used
            // because this code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            act(dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->reject();
            }
        } else if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the dialog was never shown";
        }
    });
    timer->start();
}

QList<RatePair> pairs(std::initializer_list<std::pair<const char16_t *, const char16_t *>> list)
{
    QList<RatePair> result;
    for (const auto &[rate, rainfall] : list)
        result.append({QString::fromUtf16(rate), QString::fromUtf16(rainfall)});
    return result;
}

std::string shown(const QList<RatePair> &columns)
{
    QStringList texts;
    for (const RatePair &pair : columns)
        texts << pair.rate + u'=' + pair.rainfall;
    return texts.join(u' ').toStdString();
}

// Gives the tests an editor on the main window's region database and on its private program
// folder. A test fills it with prepare, and the editor stays hidden unless the test shows it; its
// buttons can be clicked and its result read all the same.
class CustomRateEditorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        editor = std::make_unique<CustomControlRateDialog>(window.get());
        editor->setSources(programDir.path(), window->regions().database());
    }
    void TearDown() override
    {
        // Reverse order of SetUp. The editor has the main window as parent, and a Qt parent
        // deletes its children, so destroying the window first would leave the unique_ptr with an
        // editor that is already gone.
        editor.reset();
        MainWindowTest::TearDown();
    }
    // column counts from 1, as column 0 holds the headers; row 0 takes the rate and row 1 the
    // rainfall.
    void typeColumn(int column, const QString &rate, const QString &rainfall)
    {
        setCellText(named<QTableWidget>(editor.get(), "StringGrid_CustomControlRate"), 0, column, rate);
        setCellText(named<QTableWidget>(editor.get(), "StringGrid_CustomControlRate"), 1, column, rainfall);
    }
    QString customFile() const { return customControlRateFilePath(programDir.path()); }

    std::unique_ptr<CustomControlRateDialog> editor;
};

} // namespace

TEST_F(CustomRateEditorTest, SortDropsIncompleteColumnsStripsPercentAndOrdersByIntegerRate)
{
    editor->prepare({u"60%"_s, u"55%"_s, u"70%"_s}, {u"10"_s, u"8"_s, u"14"_s}, u"浙江"_s, u"杭州"_s);
    EXPECT_EQ(editor->columns(), pairs({{u"60", u"10"}, {u"55", u"8"}, {u"70", u"14"}}));
    EXPECT_EQ(named<QSpinBox>(editor.get(), "SpinEdit_colNum")->value(), 3);
    // Seven pairs need eight grid columns because of the header column. The three pairs stay, and
    // columns 4 to 7 are new and empty.
    named<QSpinBox>(editor.get(), "SpinEdit_colNum")->setValue(7);
    ASSERT_EQ(named<QTableWidget>(editor.get(), "StringGrid_CustomControlRate")->columnCount(), 8);
    typeColumn(4, u" 65% "_s, u"12%"_s);
    typeColumn(5, u"72.5"_s, u"13"_s);
    typeColumn(6, u"80"_s, u"  "_s);   // no rainfall: dropped
    named<QPushButton>(editor.get(), "Button_Sort")->click();
    // Of the seven columns, 80 has no rainfall and column 7 was left empty, so five remain. The
    // order goes by whole-number rates: 72.5 is not one and comes first, while 55, 60, 65 and 70
    // follow in ascending order.
    EXPECT_EQ(editor->columns(), pairs({{u"72.5", u"13"}, {u"55", u"8"}, {u"60", u"10"}, {u"65", u"12"}, {u"70", u"14"}}))
        << shown(editor->columns());
    EXPECT_EQ(named<QSpinBox>(editor.get(), "SpinEdit_colNum")->value(), 5);
    QTableWidget *grid = named<QTableWidget>(editor.get(), "StringGrid_CustomControlRate");
    EXPECT_EQ(cellText(grid, 0, 0), u"目标年径流总量控制率(%)"_s);
    EXPECT_EQ(cellText(grid, 1, 0), u"目标设计降雨量(mm)"_s);
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
    // The headers whole: the column is wider than each header's text with the delegate's
    // margins (3 pixels either side).
    const QFontMetrics metrics = grid->fontMetrics();
    for (int row = 0; row < 2; ++row)
        EXPECT_GE(grid->columnWidth(0), metrics.horizontalAdvance(cellText(grid, row, 0)) + 6) << row;
    EXPECT_GE(grid->columnWidth(0), 120);
    EXPECT_EQ(grid->columnWidth(3), 40);
    EXPECT_EQ(editor->windowTitle(), u"自定义年径流总量控制率"_s);
    EXPECT_EQ(named<QSpinBox>(editor.get(), "SpinEdit_colNum")->maximum(), 200);
}

TEST_F(CustomRateEditorTest, DeleteAsksFirstAndRemovesOnlyOnYes)
{
    editor->prepare({u"55%"_s, u"60%"_s, u"70%"_s}, {u"8"_s, u"10"_s, u"14"_s}, QString(), QString());
    // Column 2 is the second pair, 60 and 10; the current cell decides what Button_Del removes.
    named<QTableWidget>(editor.get(), "StringGrid_CustomControlRate")->setCurrentCell(1, 2);
    MessageBox::clearShown();
    named<QPushButton>(editor.get(), "Button_Del")->click();   // no answer queued: "否"
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].caption, u"删除"_s);
    EXPECT_EQ(MessageBox::shown()[0].text, u"将要删除数据[60%-10]，确定吗？"_s);
    EXPECT_EQ(MessageBox::shown()[0].icon, QMessageBox::Question);
    EXPECT_EQ(editor->columns().size(), 3);

    // The answer is queued before the click, which does not return until the question is answered.
    // The refusal left the current cell in place, so the same pair is asked about and removed.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    named<QPushButton>(editor.get(), "Button_Del")->click();
    EXPECT_EQ(editor->columns(), pairs({{u"55", u"8"}, {u"70", u"14"}})) << shown(editor->columns());
    EXPECT_EQ(named<QSpinBox>(editor.get(), "SpinEdit_colNum")->value(), 2);
}

TEST_F(CustomRateEditorTest, AddTakesThePairFromTheEstimator)
{
    editor->prepare({u"70%"_s, u"60%"_s}, {u"14.5"_s, u"10.5"_s}, QString(), QString());
    whenShown<RainfallEstimatorDialog>([](RainfallEstimatorDialog *estimator) {
        EXPECT_EQ(estimator->rateTable(), (QStringList{u"60=10.5"_s, u"70=14.5"_s}));   // sorted first
        named<QLineEdit>(estimator, "Edit1")->clear();
        typeKeys(named<QLineEdit>(estimator, "Edit1"), u"6a5"_s);   // the letter is refused
        EXPECT_EQ(named<QLineEdit>(estimator, "Edit1")->text(), u"65"_s);
        // 65 lies halfway between 60 and 70, so the rainfall is halfway between 10.5 and 14.5:
        // 10.5 + 0.5 * 4 = 12.5.
        EXPECT_EQ(named<QLineEdit>(estimator, "Edit2")->text(), u"12.5"_s);
        named<QPushButton>(estimator, "ButtonOK")->click();
    });
    named<QPushButton>(editor.get(), "Button_Add")->click();
    EXPECT_EQ(editor->columns(), pairs({{u"60", u"10.5"}, {u"65", u"12.5"}, {u"70", u"14.5"}})) << shown(editor->columns());
    EXPECT_EQ(named<QSpinBox>(editor.get(), "SpinEdit_colNum")->value(), 3);

    // Cancelled: nothing added; the fields keep their texts from the last use.
    whenShown<RainfallEstimatorDialog>([](RainfallEstimatorDialog *estimator) {
        EXPECT_EQ(named<QLineEdit>(estimator, "Edit1")->text(), u"65"_s);
        named<QPushButton>(estimator, "ButtonCancle")->click();
    });
    named<QPushButton>(editor.get(), "Button_Add")->click();
    EXPECT_EQ(editor->columns().size(), 3);
}

TEST(RainfallEstimatorDialog, EstimatesWhileTheRateIsTyped)
{
    // The table 60=10 and 70=15 rises 0.5 mm per percent, and the same line goes on beyond both
    // ends: 100 gives 15 + 30 * 0.5 = 30, and 50 gives 10 - 10 * 0.5 = 5. The text "before" in the
    // result means that the rainfall field was left alone.
    const struct {
        QString typed;
        bool autoInterpolate;
        QString rate;
        QString rainfall;
    } cases[] = {
        {u"65"_s, true, u"65"_s, u"12.5"_s},
        {u"70"_s, true, u"70"_s, u"15"_s},
        {u"120"_s, true, u"100"_s, u"30"_s},       // clamped, then extrapolated above
        {u"50"_s, true, u"50"_s, u"5"_s},          // extrapolated below
        {u"0"_s, true, u"0"_s, u"before"_s},       // no estimate at 0
        {u"65"_s, false, u"65"_s, u"before"_s},    // switched off
    };
    RainfallEstimatorDialog dialog;
    dialog.setRateTable({u"60=10"_s, u"70=15"_s});
    EXPECT_EQ(dialog.windowTitle(), u"插值估算"_s);
    EXPECT_TRUE(named<QCheckBox>(&dialog, "CheckBox1")->isChecked());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        named<QCheckBox>(&dialog, "CheckBox1")->setChecked(c.autoInterpolate);
        // Edit1 is emptied before the marker goes into Edit2, so whatever clearing does to Edit2
        // is overwritten. Keys arrive one at a time, so 65 passes through 6 on the way; the checks
        // look at the final state.
        named<QLineEdit>(&dialog, "Edit1")->clear();
        named<QLineEdit>(&dialog, "Edit2")->setText(u"before"_s);
        typeKeys(named<QLineEdit>(&dialog, "Edit1"), c.typed);
        EXPECT_EQ(dialog.rateText(), c.rate);
        EXPECT_EQ(dialog.rainfallText(), c.rainfall);
    }
    // Pasted text with letters is refused as typed letters are, in both fields.
    for (QLineEdit *edit : {named<QLineEdit>(&dialog, "Edit1"), named<QLineEdit>(&dialog, "Edit2")}) {
        // setText sets the text without asking a validator, whereas insert checks the result and
        // drops it if it is not valid. The refusal is whole: inserting 3x leaves the old 12, not
        // 3.
        edit->setText(u"12"_s);
        edit->selectAll();
        edit->insert(u"3x"_s);
        EXPECT_EQ(edit->text(), u"12"_s);
        edit->selectAll();
        edit->insert(u"3.5"_s);
        EXPECT_EQ(edit->text(), u"3.5"_s);
    }
}

TEST_F(CustomRateEditorTest, ConfirmAsksBeforeOverwritingAnExistingRegion)
{
    ASSERT_TRUE(writeTextFile(customFile(), {u"浙江|宁波|50=10"_s}));
    // answer is what the user picks if the question comes; with none queued the box counts as
    // cancelled. asked tells whether the region is already known, accepted whether the editor
    // closes with OK.
    const struct {
        QString province, city;
        std::optional<QMessageBox::StandardButton> answer;
        bool asked;
        bool accepted;
    } cases[] = {
        {u"湖北"_s, u"武汉"_s, std::nullopt, true, false},             // in the database: Cancel keeps the editor
        {u"湖北"_s, u"武汉"_s, QMessageBox::Ok, true, true},
        {u"北京"_s, u"北京"_s, QMessageBox::Ok, true, true},          // a top-level row of that name
        {u" 浙江 "_s, u"宁波\t"_s, std::nullopt, true, false},        // in the custom file, names trimmed
        {u"浙江"_s, u"杭州"_s, std::nullopt, false, true},            // new
        {u"湖北"_s, u"杭州"_s, std::nullopt, false, true},            // a city of another province
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.province + u'-' + c.city).toStdString());
        editor->prepare({u"60%"_s}, {u"10"_s}, c.province, c.city);
        // The same editor serves all the cases, so an Accepted left by the case before must be
        // cleared or it would hide a refusal.
        editor->setResult(QDialog::Rejected);
        MessageBox::clearShown();
        if (c.answer)
            MessageBox::setNextAnswer(*c.answer);
        named<QPushButton>(editor.get(), "Button_OK")->click();
        EXPECT_EQ(MessageBox::shown().size(), c.asked ? 1 : 0);
        if (c.asked && !MessageBox::shown().isEmpty()) {
            EXPECT_EQ(MessageBox::shown()[0].caption, u"询问"_s);
            EXPECT_EQ(MessageBox::shown()[0].text, regionExistsQuestion(trimText(c.province), trimText(c.city)));
        }
        EXPECT_EQ(editor->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(named<QLineEdit>(editor.get(), "Edit_City")->text(), trimText(c.city));
    }
    // A nameless region could never be chosen: refused with a message.
    editor->prepare({u"60%"_s}, {u"10"_s}, u"浙江"_s, u"  "_s);
    editor->setResult(QDialog::Rejected);
    MessageBox::clearShown();
    named<QPushButton>(editor.get(), "Button_OK")->click();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].caption, u"错误"_s);
    EXPECT_NE(editor->result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, CustomRatesButtonSavesTheTableAndChoosesItsRegion)
{
    auto *button = named<QPushButton>(window.get(), "Button_ShowCustomControlRateFrom");
    auto *grid = named<QTableWidget>(window.get(), "StringGrid_ControlRate");
    auto *provinceBox = named<QComboBox>(window.get(), "ComboBox_Province");
    auto *cityBox = named<QComboBox>(window.get(), "ComboBox_City");
    ASSERT_TRUE(button->isEnabled());
    const QStringList onScreen = rowCells(grid, 0).mid(1);
    ASSERT_FALSE(onScreen.isEmpty());
    const QString province = provinceBox->currentText();

    // Cancelled: nothing saved.
    whenShown<CustomControlRateDialog>([](CustomControlRateDialog *editor) { named<QPushButton>(editor, "Button_Cancle")->click(); });
    button->click();
    EXPECT_FALSE(QFileInfo::exists(customControlRateFilePath(programDir.path())));

    // Capturing by reference works since the click below returns after the editor has closed. An
    // ASSERT that fails in here leaves just this lambda; whenShown then closes the open dialog and
    // the test goes on.
    whenShown<CustomControlRateDialog>([&](CustomControlRateDialog *editor) {
        EXPECT_EQ(named<QLineEdit>(editor, "Edit_Province")->text(), province);
        ASSERT_EQ(editor->columns().size(), onScreen.size());
        EXPECT_EQ(editor->columns()[0].rate + u'%', onScreen[0]);
        named<QLineEdit>(editor, "Edit_Province")->setText(u"浙江"_s);
        named<QLineEdit>(editor, "Edit_City")->setText(u"杭州"_s);
        // Sets the table to three pairs whatever the region had, and the six cells below get new
        // texts. The rates are out of order and just one has a percent sign, to show that OK sorts
        // and evens them out.
        named<QSpinBox>(editor, "SpinEdit_colNum")->setValue(3);
        setCellText(named<QTableWidget>(editor, "StringGrid_CustomControlRate"), 0, 1, u"60"_s);
        setCellText(named<QTableWidget>(editor, "StringGrid_CustomControlRate"), 1, 1, u"14"_s);
        setCellText(named<QTableWidget>(editor, "StringGrid_CustomControlRate"), 0, 2, u"55%"_s);
        setCellText(named<QTableWidget>(editor, "StringGrid_CustomControlRate"), 1, 2, u"12"_s);
        setCellText(named<QTableWidget>(editor, "StringGrid_CustomControlRate"), 0, 3, u"70"_s);
        setCellText(named<QTableWidget>(editor, "StringGrid_CustomControlRate"), 1, 3, u"18"_s);
        named<QPushButton>(editor, "Button_OK")->click();
    });
    button->click();

    EXPECT_EQ(provinceBox->currentText(), u"浙江"_s);
    EXPECT_EQ(cityBox->currentText(), u"杭州"_s);
    EXPECT_EQ(rowCells(grid, 0).mid(1), (QStringList{u"55%"_s, u"60%"_s, u"70%"_s}));
    EXPECT_EQ(rowCells(grid, 1).mid(1), (QStringList{u"12"_s, u"14"_s, u"18"_s}));
    EXPECT_EQ(grid->toolTip(), customControlRateSource());
    EXPECT_EQ(named<QLabel>(window.get(), "Label_Location")->text(), u"项目地区：浙江-杭州"_s);
    EXPECT_EQ(result(u"目标设计降雨量(mm)"_s), u"12"_s);   // the first column is the target
    TextLines saved;
    ASSERT_TRUE(readTextFile(customControlRateFilePath(programDir.path()), saved));
    // The whole file is this one line: names first, then the pairs in ascending order without
    // percent signs.
    EXPECT_EQ(saved.lines, QStringList{u"浙江|杭州|55=12|60=14|70=18"_s});

    // Started again, the program lists the region.
    MainWindow restarted(StartupFolders{programDir.path(), userDir.path()});
    // A second main window on the same two folders has to get the region from the file just
    // written.
    ASSERT_FALSE(restarted.startupFailed());
    EXPECT_TRUE(restarted.regions().provinces().containsName(u"浙江"_s));
    EXPECT_TRUE(restarted.regions().reloadRegions(u"浙江"_s, u"杭州"_s));
    EXPECT_EQ(restarted.regions().controlRateTable(), (QStringList{u"55=12"_s, u"60=14"_s, u"70=18"_s}));
}

TEST_F(CustomRateEditorTest, DailySeriesFillsTheColumns)
{
    // Two years, each with 10 mm on 1 June and 40 mm on 1 July: sum 100 mm over four rain days.
    // Up to 40 %, D = T / 4; above, D = (T - 20) / 2 (T = the rate in mm of the 100).
    QStringList lines{u"日期,降水量"_s};
    // A design depth D keeps min(p, D) of a day's rain p. Two days of 10 mm and two of 40 mm give
    // 4 * D up to D = 10, which is 40 mm of the 100; beyond that the small days are used up and
    // the sum is 20 + 2 * D. The dates run without a gap, as the summary counts complete years.
    for (QDate d(2001, 1, 1); d <= QDate(2002, 12, 31); d = d.addDays(1)) {
        const QString p = d.day() == 1 && d.month() == 6 ? u"10"_s : d.day() == 1 && d.month() == 7 ? u"40"_s : u"0"_s;
        lines << d.toString(u"yyyy/MM/dd"_s) + u',' + p;
    }
    const QString series = programDir.filePath(u"站点日降雨.csv"_s);
    ASSERT_TRUE(writeTextFile(series, lines, TextEncoding::Utf8Bom));
    // Shared by both runs below. OK is pressed in spite of the warning: fewer than 30 years is
    // pointed out but does not disable the button.
    const auto acceptTable = [](DailyRainfallDialog *dialog) {
        // The file is read once the dialog is on screen; Windows may show it to this check first.
        (void)QTest::qWaitFor([dialog] { return named<QPushButton>(dialog, "Button_OK")->isEnabled(); }, 5000);
        EXPECT_TRUE(named<QLabel>(dialog, "Label_Summary")->text().contains(u"2个完整年份（2001—2002年）、4个降雨日"_s))
            << named<QLabel>(dialog, "Label_Summary")->text().toStdString();
        EXPECT_TRUE(named<QLabel>(dialog, "Label_Warning")->text().contains(u"少于30年"_s)) << named<QLabel>(dialog, "Label_Warning")->text().toStdString();
        EXPECT_TRUE(named<QPushButton>(dialog, "Button_OK")->isEnabled());
        named<QPushButton>(dialog, "Button_OK")->click();
    };

    // No pairs yet: the rates 50..90 %.
    editor->prepare({}, {}, QString(), QString());
    FileDialog::setNextFileName(series);
    whenShown<DailyRainfallDialog>(acceptTable);
    named<QPushButton>(editor.get(), "Button_FromDaily")->click();
    // At 50 % T is 50 mm, so D = (50 - 20) / 2 = 15.0; 5 % more adds 2.5 mm, up to 35.0 at 90 %.
    EXPECT_EQ(editor->columns(), pairs({{u"50", u"15.0"}, {u"55", u"17.5"}, {u"60", u"20.0"}, {u"65", u"22.5"},
                                        {u"70", u"25.0"}, {u"75", u"27.5"}, {u"80", u"30.0"}, {u"85", u"32.5"},
                                        {u"90", u"35.0"}}))
        << shown(editor->columns());
    EXPECT_EQ(named<QSpinBox>(editor.get(), "SpinEdit_colNum")->value(), 9);

    // The table's own rates; a rate that is no percentage keeps its rainfall.
    editor->prepare({u"50%"_s, u"72.5%"_s, u"abc%"_s, u"30%"_s}, {u"1"_s, u"2"_s, u"9"_s, u"3"_s}, QString(), QString());
    FileDialog::setNextFileName(series);
    whenShown<DailyRainfallDialog>(acceptTable);
    named<QPushButton>(editor.get(), "Button_FromDaily")->click();
    // 72.5 gives (72.5 - 20) / 2 = 26.25, written as 26.3, and 30 gives 30 / 4 = 7.5 from the
    // lower branch. The columns are sorted too: 72.5 and abc are no whole numbers and come first,
    // in the order they had.
    EXPECT_EQ(editor->columns(), pairs({{u"72.5", u"26.3"}, {u"abc", u"9"}, {u"30", u"7.5"}, {u"50", u"15.0"}}))
        << shown(editor->columns());

    // A bad file is refused naming its line; the table stays.
    const QString bad = programDir.filePath(u"bad.csv"_s);
    ASSERT_TRUE(writeTextFile(bad, {u"date,p"_s, u"2001-01-01,1"_s, u"2001-01-02,-1"_s}));
    MessageBox::clearShown();
    FileDialog::setNextFileName(bad);
    named<QPushButton>(editor.get(), "Button_FromDaily")->click();
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].caption, u"错误"_s);
    EXPECT_TRUE(MessageBox::shown()[0].text.contains(u"第3行"_s)) << MessageBox::shown()[0].text.toStdString();
    EXPECT_EQ(editor->columns().size(), 4);
}


// The series is read once its dialog is on screen: what is said about the file appears over that
// dialog, and values that are no numbers are named.
TEST_F(CustomRateEditorTest, DailySeriesMessagesAppearOverTheEditor)
{
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    editor->prepare({}, {}, QString(), QString());
    QStringList lines{u"日期,降水量"_s};
    for (QDate d(2001, 1, 1); d <= QDate(2001, 12, 31); d = d.addDays(1))
        lines << d.toString(u"yyyy-MM-dd"_s) + (d == QDate(2001, 6, 1) ? u",abc"_s : u",1"_s);
    const QString series = programDir.filePath(u"带文字.csv"_s);
    ASSERT_TRUE(writeTextFile(series, lines));
    const QString bad = programDir.filePath(u"bad.csv"_s);
    ASSERT_TRUE(writeTextFile(bad, {u"2001-01-01,-1"_s}));
    struct Case {
        QString file;
        QString caption;
        QString text;
    };
    const Case cases[] = {
        {series, u"信息"_s, u"第153行的日降雨量“abc”不是数值，已按缺测处理。"_s},
        {bad, u"错误"_s, u"第1行"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        MessageBox::clearShown();
        FileDialog::setNextFileName(c.file);
        // A value that is no number still leaves a series to offer, so the dialog stays open and
        // the test has to close it. The refused file gets no handler: its dialog has to end by
        // itself for the click to return.
        if (c.file == series)
            whenShown<DailyRainfallDialog>([](DailyRainfallDialog *dialog) { dialog->reject(); });
        named<QPushButton>(editor.get(), "Button_FromDaily")->click();
        ASSERT_FALSE(MessageBox::shown().isEmpty());
        const MessageBox::Shown &box = MessageBox::shown().constFirst();
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_TRUE(box.text.contains(c.text)) << box.text.toStdString();
        EXPECT_EQ(box.parentWindowClass, QString::fromLatin1(DailyRainfallDialog::staticMetaObject.className()));
        EXPECT_TRUE(box.overVisibleWindow);
    }
}

// A box asked for over a window that is hidden (a dialog just closed) appears over the window
// above it that is on screen.
TEST_F(CustomRateEditorTest, AMessageOfAHiddenDialogAppearsOverTheWindowOnScreen)
{
    ASSERT_FALSE(editor->isVisible());
    // The editor is hidden, so the box goes to the main window, its parent.
    MessageBox::error(editor.get(), u"x"_s);
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown().constFirst().parentWindow, window.get());
    EXPECT_TRUE(MessageBox::shown().constFirst().overVisibleWindow);
}

} // namespace drellow::ui::test

namespace drellow::ui::test {

TEST_F(CustomRateEditorTest, FailedSaveSaysWhyAndChoosesNothing)
{
    // A folder where the file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(customFile()));
    editor->prepare({u"60%"_s}, {u"10"_s}, u"浙江"_s, u"杭州"_s);
    MessageBox::clearShown();
    // Called directly, with no OK click before it. The result is empty when the save fails, so the
    // caller has no region to choose.
    EXPECT_FALSE(editor->saveConfirmedTable());
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].caption, u"错误"_s);
    EXPECT_FALSE(MessageBox::shown()[0].text.isEmpty());
    EXPECT_TRUE(QFileInfo(customFile()).isDir());

    // Every column deleted: the line keeps the names and no pair.
    ASSERT_TRUE(QDir(customFile()).removeRecursively());
    editor->prepare({}, {}, u"浙江"_s, u"杭州"_s);
    // A table with no columns is valid input: the region is returned and saved as its two names,
    // with no bar after the city.
    const auto region = editor->saveConfirmedTable();
    ASSERT_TRUE(region);
    EXPECT_EQ(region->city, u"杭州"_s);
    TextLines saved;
    ASSERT_TRUE(readTextFile(customFile(), saved));
    EXPECT_EQ(saved.lines, QStringList{u"浙江|杭州"_s});
}

} // namespace drellow::ui::test
