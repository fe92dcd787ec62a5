// The curve window with real widgets: layout and menu, the curve taken from a control-rate
// grid, saving through the file-dialog seam in every format, the labels' switch, the clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <QTimer>

#include "../chart/chart_test_support.h"
#include "ui_fixture.h"
#include "ui/ControlRateChartWindow.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/RegionPanel.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::ui;
using namespace drellow::charttest;

namespace {

// The control-rate grid as the main window fills it: headers in column 0, one pair per column.
std::unique_ptr<QTableWidget> controlRateGrid(const QStringList &rates, const QStringList &rainfalls)
{
    // Row 0 holds the rates and row 1 the rainfall depths, so the pair with index i stands in
    // column i + 1; two rates give 2 rows and 3 columns. The loop runs over the rates and uses the
    // same i for rainfalls, which must be at least as long. The grid takes ownership of the items
    // set into it.
    auto grid = std::make_unique<QTableWidget>(2, int(rates.size()) + 1);
    grid->setItem(0, 0, new QTableWidgetItem(u"目标年径流总量控制率(%)"_s));
    grid->setItem(1, 0, new QTableWidgetItem(u"目标设计降雨量(mm)"_s));
    for (int i = 0; i < rates.size(); ++i) {
        grid->setItem(0, i + 1, new QTableWidgetItem(rates[i]));
        grid->setItem(1, i + 1, new QTableWidgetItem(rainfalls[i]));
    }
    return grid;
}

// Shows a window on a two-point curve. File names, message boxes and the opening of saved pictures
// go through the test objects held here, so a test queues its answers first, triggers an action
// and then reads what was recorded. The lambda in opener writes to opened, which is declared after
// it; that works because it runs during a test, when both exist.
class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<ControlRateChartWindow>();
        const auto grid = controlRateGrid({u"85%"_s, u"75%"_s}, {u"33.9"_s, u"22.1"_s});
        window->setCurveFromGrid(*grid, u"湖北"_s, u"武汉"_s);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
    }

    QAction *action(const QString &name) const
    {
        // findChild sees the actions the menu owns. Adding an existing action to a widget does not
        // transfer ownership, so an action that belongs to another object is found by walking the
        // menu's own list. ASSERT macros need a void function, hence EXPECT below: a wrong name is
        // reported and null is returned.
        QAction *found = window->contextMenu()->findChild<QAction *>(name);
        if (!found)
            for (QAction *a : window->contextMenu()->actions())
                if (a->objectName() == name)
                    found = a;
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    test::MessageBoxTestMode messageBoxes;
    test::FileDialogTestMode fileDialogs;
    test::OpenerOverride<ControlRateChartWindow> opener{[this](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    }};
    QTemporaryDir dir;
    QStringList opened;
    std::unique_ptr<ControlRateChartWindow> window;
};

// A saved picture no program opens: the message names it and says where it was saved.
TEST_F(ChartWindowTest, APictureNoProgramOpensIsNamedWithWhereItWasSaved)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const test::OpenerOverride<ControlRateChartWindow> refusing([](const QUrl &) { return false; });
    const QString path = QDir(dir.path()).filePath(u"曲线.png"_s);
    FileDialog::setNextFileName(path);
    FileDialog::setNextTypeIndex(4);   // PNG
    window->savePicture(chart::PictureFormat::Png);
    ASSERT_TRUE(QFile::exists(path));
    // The file is already on disk here, so the one message is about opening, not writing.
    ASSERT_EQ(MessageBox::shown().size(), 1);
    const MessageBox::Shown &box = MessageBox::shown().constFirst();
    EXPECT_EQ(box.caption, u"错误"_s);
    EXPECT_TRUE(box.text.contains(u"图片已保存到："_s + QDir::toNativeSeparators(path))) << box.text.toStdString();
    EXPECT_EQ(box.parentWindow, window.get());
}

TEST_F(ChartWindowTest, LayoutMenuAndCurveFromTheGrid)
{
    EXPECT_EQ(window->windowTitle(), u"湖北-武汉年径流总量控制率曲线图"_s);
    EXPECT_EQ(window->size(), QSize(528, 306));
    auto *chart = window->findChild<QWidget *>(u"Chart1"_s);
    auto *note = window->findChild<QLabel *>(u"Label1"_s);
    ASSERT_TRUE(chart && note);
    EXPECT_EQ(note->text(), u"说明：调整窗体到所需尺寸后点右键保存图片。"_s);
    EXPECT_EQ(note->height(), 25);
    EXPECT_EQ(chart->size(), QSize(528, 306 - 25));
    EXPECT_EQ(window->contextMenu()->objectName(), u"PopupMenu1"_s);

    QStringList captions;
    // Separators are replaced by a dash, so the comparison covers their place among the items as
    // well.
    for (QAction *a : window->contextMenu()->actions())
        captions << (a->isSeparator() ? u"—"_s : a->text());
    EXPECT_EQ(captions, (QStringList{u"保存图片（EMF格式）"_s, u"保存图片（WMF格式）"_s, u"保存图片（BMP格式）"_s,
                                     u"复制图片"_s, u"—"_s, u"标注数据"_s}));
    EXPECT_TRUE(window->pointLabelsAction()->isCheckable());
    EXPECT_TRUE(window->pointLabelsAction()->isChecked());

    const chart::ControlRateCurve &curve = window->chartView()->curve();
    ASSERT_EQ(curve.points.size(), 2);
    // A label is the rainfall, a comma and the rate. The grid has 85% before 75%, yet this pair is
    // first here, since the points are in ascending order.
    EXPECT_EQ(curve.points[0].label, u"22.1,75%"_s);
    // Both ranges are whole numbers that reach past the data: rates of 75 to 85 give 70 to 90,
    // rainfalls of 22.1 to 33.9 give 17 to 38.
    EXPECT_EQ(curve.rateAxis, (chart::AxisRange{70, 90}));
    EXPECT_EQ(curve.rainfallAxis, (chart::AxisRange{17, 38}));

    // The chart follows the window.
    window->resize(900, 525);
    // Lets pending resize and layout events run before the size is read: 525 less the note's 25
    // leaves 500.
    QApplication::processEvents();
    EXPECT_EQ(chart->size(), QSize(900, 500));
}

TEST_F(ChartWindowTest, SavingWritesTheChosenTypeAtTheChartSizeAndOpensIt)
{
    // chosen is the name given to the file dialog and written the name expected on disk. They
    // differ when the extension does not fit the type: the WMF item turns x.emf into x.wmf, a bare
    // name gets .bmp, and type index 3 picked from the EMF item turns c.emf into c.svg.
    struct Case {
        const char *item;
        QString chosen;
        int typeIndex;   // the type the user picks in the dialog; -1 leaves the item's
        QString written;
    };
    const QList<Case> cases = {
        {"Menu_SaveasEMF", u"a.emf"_s, -1, u"a.emf"_s},
        {"Menu_SaveasWMF", u"x.emf"_s, -1, u"x.wmf"_s},
        {"Menu_SaveasBMP", u"曲线"_s, -1, u"曲线.bmp"_s},
        {"Menu_SaveasEMF", u"c.emf"_s, 3, u"c.svg"_s},
        {"Menu_SaveasEMF", u"d.emf"_s, 4, u"d.png"_s},
        {"Menu_SaveasBMP", u"e.bmp"_s, 5, u"e.pdf"_s},
    };
    window->resize(700, 425);
    QApplication::processEvents();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        opened.clear();
        FileDialog::setNextFileName(dir.filePath(c.chosen));
        if (c.typeIndex >= 0)
            FileDialog::setNextTypeIndex(c.typeIndex);
        action(QString::fromLatin1(c.item))->trigger();
        const QString path = dir.filePath(c.written);
        ASSERT_EQ(opened, QStringList{path});
        EXPECT_EQ(window->lastSavedPath(), path);
        const QByteArray bytes = readFile(path);
        // The extension picks a reader that understands the format, so a file with the right name
        // and the wrong content fails. BMP and PNG share the last branch, where QImage finds the
        // format from the bytes.
        if (c.written.endsWith(u".emf"_s)) {
            EXPECT_TRUE(readEmf(bytes).wellFormed);
        } else if (c.written.endsWith(u".wmf"_s)) {
            const WmfContents wmf = readWmf(bytes);
            EXPECT_TRUE(wmf.wellFormed);
            EXPECT_EQ(wmf.width, 700 * 10);   // the chart's size on screen
            EXPECT_EQ(wmf.height, 400 * 10);
        } else if (c.written.endsWith(u".svg"_s)) {
            bool ok = false;
            EXPECT_TRUE(svgTexts(bytes, &ok).contains(u"33.9,85%"_s));
        } else if (c.written.endsWith(u".pdf"_s)) {
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
        } else {
            EXPECT_EQ(QImage::fromData(bytes).size(), QSize(700, 400));
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(u"x.emf"_s)));

    // Cancelled: nothing written, nothing opened.
    opened.clear();
    FileDialog::setNextFileName(QString());
    action(u"Menu_SaveasEMF"_s)->trigger();
    EXPECT_TRUE(opened.isEmpty());
    // Nothing clears the recorded boxes in this test, so this also shows that the six saves above
    // raised no message.
    EXPECT_TRUE(MessageBox::shown().isEmpty());
}

TEST_F(ChartWindowTest, FailedSaveIsShownAndOpensNothing)
{
    // The parent folder does not exist, so the file cannot be created, and the save has to report
    // that.
    const QString path = dir.filePath(u"没有此文件夹/c.emf"_s);
    FileDialog::setNextFileName(path);
    action(u"Menu_SaveasEMF"_s)->trigger();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].caption, u"错误"_s);
    EXPECT_TRUE(MessageBox::shown()[0].text.contains(u"没有此文件夹"_s)) << MessageBox::shown()[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ChartWindowTest, PointLabelsSwitchReachesTheSavedPicture)
{
    window->pointLabelsAction()->trigger();
    EXPECT_FALSE(window->pointLabelsAction()->isChecked());
    FileDialog::setNextFileName(dir.filePath(u"bare.svg"_s));
    FileDialog::setNextTypeIndex(3);
    action(u"Menu_SaveasEMF"_s)->trigger();
    bool ok = false;
    const QStringList texts = svgTexts(readFile(dir.filePath(u"bare.svg"_s)), &ok);
    ASSERT_TRUE(ok);
    // Finding the axis title proves that texts were read at all, so the missing label on the next
    // line means something. The texts are joined because a title may be split over several
    // elements, while a point label is looked for as a single one.
    EXPECT_TRUE(texts.join(QString()).contains(u"年径流总量控制率(%)"_s));
    EXPECT_FALSE(texts.contains(u"33.9,85%"_s));

    window->pointLabelsAction()->trigger();
    FileDialog::setNextFileName(dir.filePath(u"labelled.svg"_s));
    FileDialog::setNextTypeIndex(3);
    action(u"Menu_SaveasEMF"_s)->trigger();
    EXPECT_TRUE(svgTexts(readFile(dir.filePath(u"labelled.svg"_s)), &ok).contains(u"33.9,85%"_s));
}

TEST_F(ChartWindowTest, CopyPutsTheChartOnTheClipboardAsImageAndSvg)
{
    QApplication::clipboard()->clear();
    action(u"Menu_CopyPicture"_s)->trigger();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(image.size(), window->chartView()->size());
    // A blank image of the right size would pass the line above; the red count shows that
    // something was drawn.
    EXPECT_GT(countInk(image).red, 20);
    bool ok = false;
    const QString svgText = svgTexts(data->data(u"image/svg+xml"_s), &ok).join(QString());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(svgText.contains(u"设计降雨量(mm)"_s)) << svgText.toStdString();
}

// The main window's button: the curve of the chosen city in a modal window that is kept, so the
// labels' switch survives to the next showing.
class CurveFromMainWindowTest : public test::MainWindowTest {};

TEST_F(CurveFromMainWindowTest, ButtonShowsTheChosenCitysCurveInAKeptWindow)
{
    auto *regionPanel = window->findChild<RegionPanel *>();
    ASSERT_NE(regionPanel, nullptr);
    ASSERT_TRUE(regionPanel->reloadRegions(u"湖北"_s, u"武汉"_s));
    auto *button = window->findChild<QPushButton *>(u"Button_showFlowChart"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());

    // Values copied while the window is open, for checks after it has closed. The pointer is kept
    // to compare the windows of two showings.
    struct Seen {
        ControlRateChartWindow *window = nullptr;
        QString title;
        QStringList labels;
        bool labelsChecked = false;
    };
    // Looks at the modal window while it is shown, then closes it as a user does.
    const auto showAndLook = [&](bool switchLabelsOff) {
        Seen seen;
        // The click below does not return until the modal window closes, so the look is queued
        // first and runs inside that window's event loop. Capturing seen by reference works
        // because showAndLook is still waiting in mouseClick at that moment.
        QTimer::singleShot(0, window.get(), [&] {
            seen.window = qobject_cast<ControlRateChartWindow *>(QApplication::activeModalWidget());
            if (!seen.window)
                return;
            seen.title = seen.window->windowTitle();
            for (const chart::CurvePoint &p : seen.window->chartView()->curve().points)
                seen.labels << p.label;
            // Read before the switch is triggered: the first look reports the starting state, the
            // second what the first left behind.
            seen.labelsChecked = seen.window->pointLabelsAction()->isChecked();
            if (switchLabelsOff)
                seen.window->pointLabelsAction()->trigger();
            seen.window->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return seen;
    };

    const Seen first = showAndLook(true);
    ASSERT_NE(first.window, nullptr) << "no modal curve window";
    EXPECT_EQ(first.title, u"湖北-武汉年径流总量控制率曲线图"_s);
    EXPECT_EQ(first.labels.size(), 9);
    EXPECT_EQ(first.labels.value(0), u"12.7,50%"_s);
    EXPECT_EQ(first.labels.value(8), u"55.5,90%"_s);
    EXPECT_TRUE(first.labelsChecked);

    const Seen second = showAndLook(false);
    EXPECT_EQ(second.window, first.window);
    EXPECT_FALSE(second.labelsChecked);
    EXPECT_FALSE(second.window->chartView()->options().showPointLabels);
}

// A picture never takes the place of the project it was made from, whatever name leads there.
TEST_F(CurveFromMainWindowTest, APictureIsNotSavedOverTheProject)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "QFile::link makes a shortcut here, not a link the save could follow";
#else
    QTemporaryDir dir;
    const QString project = dir.filePath(u"工程.txt"_s);
    FileDialog::setNextFileName(project);
    ASSERT_TRUE(window->projectCommands().saveProjectAs());
    ASSERT_EQ(window->projectFileName(), project);
    // Drops what saving the project may have recorded, so the count of one below belongs to the
    // picture.
    MessageBox::clearShown();
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    const QString picture = dir.filePath(u"曲线.emf"_s);
    // The link has a picture's extension and a name unlike the project's, so comparing names would
    // not reveal that writing to it changes the project.
    ASSERT_TRUE(QFile::link(project, picture));

    QStringList opened;
    const test::OpenerOverride<ControlRateChartWindow> opener{[&](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    }};
    bool shown = false;
    QTimer::singleShot(0, window.get(), [&] {
        auto *curve = qobject_cast<ControlRateChartWindow *>(QApplication::activeModalWidget());
        if (!curve)
            return;
        shown = true;
        FileDialog::setNextFileName(picture);
        for (QAction *a : curve->contextMenu()->actions())
            if (a->objectName() == u"Menu_SaveasEMF"_s)
                a->trigger();
        curve->reject();
    });
    QTest::mouseClick(window->findChild<QPushButton *>(u"Button_showFlowChart"_s), Qt::LeftButton);
    ASSERT_TRUE(shown);
    ASSERT_EQ(MessageBox::shown().size(), 1);
    EXPECT_EQ(MessageBox::shown()[0].caption, u"错误"_s);
    EXPECT_TRUE(MessageBox::shown()[0].text.contains(u"工程文件"_s)) << MessageBox::shown()[0].text.toStdString();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte as before: a refusal that came after the file had been truncated would show
    // here.
    EXPECT_EQ(file.readAll(), saved);
#endif
}

} // namespace
