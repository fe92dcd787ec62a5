// The window's place in options.ini: written beside the other options, read back, and a
// position no screen shows recognised.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/options.h"

using namespace Qt::StringLiterals;

namespace drellow {
namespace {

// A file that cannot be opened gives empty bytes, so the content checks fail with a message
// instead of the helper needing its own error path. Opening without the Text flag keeps each \r\n
// as stored, which the byte comparisons depend on.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The options and the window share one file, so the order of saves matters: options, then
// geometry, then options again, with each save having to keep the other's section.
TEST(WindowGeometry, SavedBesideTheOtherOptionsAndReadBack)
{
    QTemporaryDir dir;
    const QString path = optionsFilePath(dir.path());
    ASSERT_TRUE(saveOptions(path, Options{false, true}));
    // The file exists by now but holds no window keys, which must read as nothing rather than as
    // an empty rectangle.
    EXPECT_FALSE(loadWindowGeometry(path).has_value());

    // A negative left edge is a legal place, as on a monitor left of the primary one, so the minus
    // sign has to survive the round trip.
    const WindowGeometry geometry{QRect(-20, 35, 1100, 720), true, {700, 396}, 380, {230, 120}};
    QString error;
    ASSERT_TRUE(saveWindowGeometry(path, geometry, &error)) << error.toStdString();
    EXPECT_EQ(loadWindowGeometry(path), geometry);
    // The options are untouched and keep their section.
    const Options options = loadOptions(path);
    // The two flags were saved with different values, so swapping them on the way would show.
    EXPECT_FALSE(options.showFlowCoefficient);
    EXPECT_TRUE(options.autoRelateAddLid);
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("[OPTION]\r\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\r\n[WINDOW]\r\nLeft=-20\r\nTop=35\r\nWidth=1100\r\nHeight=720\r\nMaximized=1\r\n"
                               "Splitter=700,396\r\nZonePanelHeight=380\r\nZoneSplitter=230,120\r\n"))
        << bytes.toStdString();
    // Saving the options again keeps the window's keys.
    ASSERT_TRUE(saveOptions(path, Options{true, true}));
    EXPECT_EQ(loadWindowGeometry(path), geometry);
}

TEST(WindowGeometry, DamagedSectionsGiveNothingOrEmptyLists)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        bool found;
        QList<int> splitter;
    };
    // Only a usable position and size decide whether anything is found. A bad splitter costs just
    // the list, and all of it: "1,x" gives no entries, not {1}. The last case shows that letter
    // case and blanks around numbers don't matter.
    const std::vector<Case> cases = {
        {"no size", "[WINDOW]\r\nLeft=1\r\nTop=2\r\n", false, {}},
        {"zero width", "[WINDOW]\r\nLeft=1\r\nTop=2\r\nWidth=0\r\nHeight=5\r\n", false, {}},
        {"words", "[WINDOW]\r\nLeft=a\r\nTop=2\r\nWidth=10\r\nHeight=5\r\n", false, {}},
        {"bad split", "[WINDOW]\r\nLeft=1\r\nTop=2\r\nWidth=10\r\nHeight=5\r\nSplitter=1,x\r\n", true, {}},
        {"negative split", "[WINDOW]\r\nLeft=1\r\nTop=2\r\nWidth=10\r\nHeight=5\r\nSplitter=-1,3\r\n", true, {}},
        {"good split", "[window]\r\nleft=1\r\ntop=2\r\nwidth=10\r\nheight=5\r\nsplitter= 4 , 6\r\n", true, {4, 6}},
    };
    QTemporaryDir dir;
    const QString path = optionsFilePath(dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing flushes the bytes before loadWindowGeometry opens the same path itself.
        file.close();
        const std::optional<WindowGeometry> geometry = loadWindowGeometry(path);
        ASSERT_EQ(geometry.has_value(), c.found);
        if (geometry) {
            EXPECT_EQ(geometry->splitter, c.splitter);
        }
    }
}

TEST(WindowGeometry, APositionIsReachableWhenItsTitleIsOnAScreen)
{
    const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char *what;
        QRect window;
        bool reachable;
    };
    // The two left-edge cases bracket the visible width needed: -700 + 800 leaves 100 pixels on
    // screen and passes, -790 + 800 leaves 10 and fails. At top -400 the lower 200 pixels still
    // show, but the title is out of reach.
    const std::vector<Case> cases = {
        {"inside the first screen", QRect(100, 100, 800, 600), true},
        {"on the second screen", QRect(2000, 50, 800, 600), true},
        {"across both", QRect(1500, 50, 800, 600), true},
        {"partly off the left edge", QRect(-700, 10, 800, 600), true},
        {"only a sliver on the left edge", QRect(-790, 10, 800, 600), false},
        {"right of every screen", QRect(3300, 10, 800, 600), false},
        {"above every screen, body showing", QRect(100, -400, 800, 600), false},
        {"below every screen", QRect(100, 1100, 800, 600), false},
        {"no screens", QRect(100, 100, 800, 600), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The empty screen list is chosen by the label's text, so that label must stay the same
        // here and in the table. Its window equals the first case's; only the screens differ.
        EXPECT_EQ(isReachable(c.window, QString::fromUtf8(c.what) == u"no screens"_s ? QList<QRect>{} : screens),
                  c.reachable);
    }
}

TEST(WindowGeometry, SizesFromTheFileAreFittedToTheLargestScreenAndSplitsToTheWindow)
{
    // Width and height limits come from different screens: 1920 from the first, 1200 from the
    // second.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1200)};
    struct Case {
        const char *what;
        WindowGeometry saved, fitted;
    };
    // Splits shrink in proportion once their sum exceeds the window: 60000 of 100000 becomes 1152
    // of 1920, and 3000 + 1000 in a height of 1200 becomes 900 + 300. A smaller sum, such as 700 +
    // 396 in 1100, is not stretched.
    const std::vector<Case> cases = {
        {"fits as saved", {QRect(10, 20, 1100, 720), false, {700, 396}, 380, {230, 120}},
         {QRect(10, 20, 1100, 720), false, {700, 396}, 380, {230, 120}}},
        {"100000 x 100000 becomes the widest and the tallest screen; splits scale with it",
         {QRect(10, 20, 100000, 100000), true, {60000, 40000}, 90000, {45000, 45000}},
         {QRect(10, 20, 1920, 1200), true, {1152, 768}, 1200, {600, 600}}},
        {"only the height is too large",
         {QRect(0, 0, 800, 5000), false, {500, 300}, 0, {3000, 1000}},
         {QRect(0, 0, 800, 1200), false, {500, 300}, 0, {900, 300}}},
        {"a split wider than its window", {QRect(0, 0, 1000, 700), false, {100000, 100000}, 300, {100, 100}},
         {QRect(0, 0, 1000, 700), false, {500, 500}, 300, {100, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing the whole struct also checks that the position and the maximized flag pass
        // through unchanged.
        EXPECT_EQ(fittedToScreens(c.saved, screens), c.fitted);
    }
    const WindowGeometry huge{QRect(0, 0, 100000, 100000), false, {100000}, 100000, {100000}};
    EXPECT_EQ(fittedToScreens(huge, {}), huge);   // nothing to fit to: left as it is
}

} // namespace
} // namespace drellow
