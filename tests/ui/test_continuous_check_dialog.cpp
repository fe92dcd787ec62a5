// "连续降雨校核...": the dialog on the sample project in Wuhan, its drawdown table as a project
// edit that is saved, its refusals, the text copy and the chart picture.
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QRadioButton>
#include <QTimer>

#include "core/continuous_check_table.h"
#include "core/results.h"
#include "ui/ContinuousCheckDialog.h"
#include "ui/ControlRateChartWindow.h"
#include "ui_fixture.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {

namespace {

// A path in the source tree; the tests only read it and write their own copies under userDir.
const QString samplePath = QStringLiteral(DRELLOW_SOURCE_DIR "/samples/三分区示例.txt");

class ContinuousCheckDialogTest : public MainWindowTest {
protected:
    // The city is checked because the series and the station named in the copied text depend on
    // it. An ASSERT here leaves only this helper, not the test that called it.
    void openSample()
    {
        QString error;
        ASSERT_TRUE(window->openProjectFrom(samplePath, &error)) << error.toStdString();
        ASSERT_EQ(window->project().city, u"武汉"_s);
    }
    // Searches column 0 for an exact text match, so a row's position in the table does not matter.
    // It gives -1 when the kind is not listed, which must not go on to cell(): item() returns null
    // for such a row.
    static int drawdownRow(QTableWidget *grid, const QString &kind)
    {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->text() == kind)
                return row;
        return -1;
    }
    static QString cell(QTableWidget *grid, int row, int column) { return grid->item(row, column)->text(); }
};

} // namespace

TEST_F(ContinuousCheckDialogTest, MenuOpensTheDialogOnTheProjectsCity)
{
    openSample();
    QAction *item = named<QAction>(window.get(), "Menu_ContinuousCheck");
    ASSERT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), u"连续降雨校核..."_s);
    bool bundled = false;
    // Queued before trigger(), because the menu item runs the dialog modally: the lambda fires
    // inside the dialog's own event loop. If no dialog came up, bundled stays false and the check
    // after trigger() fails.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<ContinuousCheckDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        bundled = named<QRadioButton>(dialog, "Radio_BundledSeries")->isChecked();
        // Ends the modal loop, so that trigger() can return.
        dialog->reject();
    });
    item->trigger();
    EXPECT_TRUE(bundled);
}

// One dialog and one window carry their state from step to step, so the order matters; the
// modified flag is cleared before each step that checks it.
TEST_F(ContinuousCheckDialogTest, ResultsPerZoneDrawdownEditsAndTheirSaving)
{
    openSample();
    window->setModified(false);
    ContinuousCheckDialog dialog(window.get());
    dialog.refreshFromProject();
    auto *drawdowns = named<QTableWidget>(&dialog, "StringGrid_Drawdown");
    // The row is looked up once and used again after later refreshes, which relies on the table
    // keeping its order.
    const int tank = drawdownRow(drawdowns, u"蓄水池"_s);
    ASSERT_GE(tank, 0);
    EXPECT_EQ(cell(drawdowns, tank, 1), u"72"_s);
    EXPECT_EQ(cell(drawdowns, drawdownRow(drawdowns, u"下沉式绿地"_s), 1), u"24"_s);

    QTest::mouseClick(named<QPushButton>(&dialog, "Button_Calculate"), Qt::LeftButton);
    ASSERT_TRUE(dialog.check());
    EXPECT_TRUE(MessageBox::shown().isEmpty());
    EXPECT_FALSE(window->isModified());   // default times change nothing
    auto *results = named<QTableWidget>(&dialog, "StringGrid_CheckResults");
    // Three zones and then the whole site: zone n is in row n - 1, and the site is in row 3.
    ASSERT_EQ(results->rowCount(), 4);
    EXPECT_EQ(cell(results, 3, 0), u"整个地块"_s);
    for (int zone = 1; zone <= 3; ++zone) {
        SCOPED_TRACE(zone);
        const ZoneRecord &record = window->project().zones.record(zone);
        EXPECT_EQ(cell(results, zone - 1, 0), record.name);
        // The design rate is the window's own result for the zone.
        QString design = record.results.value(Indicator::AchievedRate);
        design.chop(1);
        EXPECT_EQ(parseNumber(cell(results, zone - 1, 1)), parseNumber(design));
    }
    EXPECT_TRUE(named<QLabel>(&dialog, "Label_Series")->text().contains(u"30个完整年份"_s));
    const QString before = cell(results, 1, 2);   // 商业区 holds the 蓄水池

    // The yearly chart of the chosen row, with the target line.
    auto *chart = named<ControlRateChartView>(&dialog, "Chart_YearlyCapture");
    // One point for each of the 30 complete years the series label reports.
    EXPECT_EQ(chart->curve().points.size(), 30);
    EXPECT_EQ(chart->curve().referenceRate, 85);

    // A tank that empties at once holds more; the change is an edit of the project, saved.
    drawdowns->item(tank, 1)->setText(u"0"_s);
    ASSERT_TRUE(dialog.calculate());
    EXPECT_TRUE(window->isModified());
    // Only times that differ from the defaults are kept: 蓄水池 went from 72 to 0 and is stored,
    // while 下沉式绿地 still has its 24 and is not.
    EXPECT_EQ(window->project().drawdownTimes, (DrawdownTimes{{u"蓄水池"_s, 0}}));
    EXPECT_GT(parseNumber(cell(results, 1, 2)).value(), parseNumber(before).value());

    const QString saved = userDir.filePath(u"校核.txt"_s);
    QString error;
    ASSERT_TRUE(window->saveProjectTo(saved, &error)) << error.toStdString();
    // Opening the sample in between empties the times, so the 0 found after the next open can only
    // have come from the saved file.
    ASSERT_TRUE(window->openProjectFrom(samplePath, &error));
    EXPECT_TRUE(window->project().drawdownTimes.isEmpty());
    ASSERT_TRUE(window->openProjectFrom(saved, &error));
    EXPECT_EQ(window->project().drawdownTimes, (DrawdownTimes{{u"蓄水池"_s, 0}}));
    dialog.refreshFromProject();
    EXPECT_EQ(cell(drawdowns, tank, 1), u"0"_s);
    // Times kept in another order than the table's, and one for a kind it does not list, are
    // no edit when nothing was changed.
    window->project().drawdownTimes = {{u"蓄水池"_s, 0}, {u"下沉式绿地"_s, 12}, {u"某种设施"_s, 5}};
    // Saved and reopened so that the three times come from a file, as a user's project would bring
    // them.
    ASSERT_TRUE(window->saveProjectTo(saved, &error));
    ASSERT_TRUE(window->openProjectFrom(saved, &error));
    dialog.refreshFromProject();
    window->setModified(false);
    ASSERT_TRUE(dialog.calculate());
    EXPECT_FALSE(window->isModified());
    // 某种设施 has no row in the table, so a list rebuilt from the rows alone would have lost it and
    // left two entries.
    EXPECT_EQ(window->project().drawdownTimes.size(), 3);

    QTest::mouseClick(named<QPushButton>(&dialog, "Button_DefaultDrawdowns"), Qt::LeftButton);
    EXPECT_EQ(cell(drawdowns, tank, 1), u"72"_s);

    // The tables report's section is a setting of the project, saved with it.
    auto *inTables = named<QCheckBox>(&dialog, "CheckBox_InTables");
    EXPECT_FALSE(inTables->isChecked());
    window->setModified(false);
    // The box acts on the project at once, without a calculation.
    inTables->setChecked(true);
    EXPECT_TRUE(window->project().continuousCheckInTables);
    EXPECT_TRUE(window->isModified());
    ASSERT_TRUE(window->saveProjectTo(saved, &error));
    // The sample has the setting off, so the box must first clear and then come back with the
    // saved project.
    ASSERT_TRUE(window->openProjectFrom(samplePath, &error));
    dialog.refreshFromProject();
    EXPECT_FALSE(inTables->isChecked());
    ASSERT_TRUE(window->openProjectFrom(saved, &error));
    dialog.refreshFromProject();
    EXPECT_TRUE(inTables->isChecked());
}

TEST_F(ContinuousCheckDialogTest, RefusalsCopyAndPicture)
{
    openSample();
    ContinuousCheckDialog dialog(window.get());
    dialog.refreshFromProject();
    auto *drawdowns = named<QTableWidget>(&dialog, "StringGrid_Drawdown");
    // Text that is not a number stops the calculation, and the message quotes it.
    drawdowns->item(0, 1)->setText(u"很久"_s);
    EXPECT_FALSE(dialog.calculate());
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_TRUE(MessageBox::shown()[0].text.contains(u"很久"_s));
    // Puts a valid time back in row 0; otherwise the next refusal could come from the drawdown
    // table and not from the missing file.
    QTest::mouseClick(named<QPushButton>(&dialog, "Button_DefaultDrawdowns"), Qt::LeftButton);

    named<QRadioButton>(&dialog, "Radio_FileSeries")->setChecked(true);
    named<QLineEdit>(&dialog, "Edit_SeriesFile")->setText(userDir.filePath(u"没有.csv"_s));
    EXPECT_FALSE(dialog.calculate());
    // The record of messages adds up: one for the drawdown time, one for the file.
    EXPECT_EQ(MessageBox::shown().size(), 2);
    EXPECT_FALSE(dialog.check());

    // The station's own file gives the bundled numbers.
    named<QLineEdit>(&dialog, "Edit_SeriesFile")->setText(QStringLiteral(DRELLOW_SOURCE_DIR "/resources/rainfall/daily/57494.csv"));
    ASSERT_TRUE(dialog.calculate());
    // The rows are copied out before the second calculation replaces the dialog's check.
    const QList<QStringList> fromFile = continuousCheckRows(*dialog.check());
    named<QRadioButton>(&dialog, "Radio_BundledSeries")->setChecked(true);
    ASSERT_TRUE(dialog.calculate());
    EXPECT_EQ(continuousCheckRows(*dialog.check()), fromFile);

    QTest::mouseClick(named<QPushButton>(&dialog, "Button_CopyText"), Qt::LeftButton);
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(u"连续降雨校核：武汉站(57494)"_s)) << text.toStdString();
    EXPECT_EQ(text, dialog.resultText());
    // Seven line breaks: four for the result rows (three zones and the whole site) and three for
    // the other lines.
    EXPECT_EQ(text.count(u'\n'), 3 + 4);

    QList<QUrl> opened;
    // Keeps the desktop from opening the picture and records the request instead. The lambda
    // refers to opened, which is declared first and so outlives the guard.
    OpenerOverride<ControlRateChartWindow> opener([&](const QUrl &url) { opened.append(url); return true; });
    const QString picture = userDir.filePath(u"年控制率.png"_s);
    // The name and type must be queued before the click, since the file dialog is answered while
    // the click is being handled.
    FileDialog::setNextFileName(picture);
    FileDialog::setNextTypeIndex(4);   // PNG
    QTest::mouseClick(named<QPushButton>(&dialog, "Button_SavePicture"), Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(picture));
    // The picture has the pixel size of the chart on the dialog.
    EXPECT_EQ(QImage(picture).size(), named<ControlRateChartView>(&dialog, "Chart_YearlyCapture")->size());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), picture);
}

} // namespace drellow::ui::test
