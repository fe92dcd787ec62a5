#pragma once
// A main window started on a private copy of the program folder and a private user folder,
// with message boxes and file dialogs answered by the test.
#include <memory>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/textfile.h"
#include "ui/FileDialog.h"
#include "ui/GridCells.h"
#include "ui/MessageBox.h"
#include "ui/ProjectCommands.h"
#include "ui/RegionComboBox.h"
#include "ui/ZonePanel.h"
#include "ui/MainWindow.h"
#include "named_control.h"
#include "ui_test_switches.h"

namespace drellow::ui::test {

inline bool copyProgramFiles(const QString &to)
{
    const QDir from(QStringLiteral(DRELLOW_PROGRAM_FOLDER));
    const QString config = QStringLiteral("汇水面种类和径流系数");
    QDir(to).mkpath(config);
    for (const QString &file : {QStringLiteral("LID设施定义.txt"), config + QStringLiteral("/默认.txt")})
        if (!QFile::copy(from.filePath(file), QDir(to).filePath(file)))
            return false;
    return true;
}

// Key presses and releases carrying any character (QTest's own helpers know only ASCII).
inline void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}


class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && userDir.isValid());
        ASSERT_TRUE(copyProgramFiles(programDir.path()));
        window = std::make_unique<MainWindow>(StartupFolders{programDir.path(), userDir.path()});
        ASSERT_FALSE(window->startupFailed());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ZonePanel *zone(qsizetype i) const { return window->zonePanel(i); }

    // The value column of the results grid for a caption.
    QString result(const QString &caption) const
    {
        QTableWidget *grid = named<QTableWidget>(window.get(), "StringGrid_Result");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (cellText(grid, r, 0) == caption)
                return cellText(grid, r, 1);
        return QStringLiteral("<no row>");
    }

    // Types text into a cell the way a user does: the cell becomes current, its editor opens,
    // each key is pressed and released.
    void typeIntoCell(QTableWidget *grid, int row, int column, const QString &text)
    {
        grid->setCurrentCell(row, column);
        QApplication::processEvents();
        // A cell that already was current (a new zone's first area) opens on a click.
        if (!grid->indexWidget(grid->currentIndex()))
            grid->edit(grid->currentIndex());
        QLineEdit *editor = nullptr;
        // Editors closed a moment ago wait for deletion beside the open one.
        for (QLineEdit *candidate : grid->viewport()->findChildren<QLineEdit *>())
            if (candidate->isVisible())
                editor = candidate;
        ASSERT_NE(editor, nullptr) << "no editor on cell " << row << "," << column;
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        typeKeys(editor, text);
    }

    // A result value as a number; percentages are shown with their "%".
    std::optional<double> number(const QString &caption) const
    {
        QString text = result(caption);
        if (text.endsWith(u'%'))
            text.chop(1);
        return parseNumber(text);
    }

    static int rowOf(QTableWidget *grid, const QString &name) { return findRowByName(grid, name); }

    MessageBoxTestMode messageBoxes;
    FileDialogTestMode fileDialogs;
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    std::unique_ptr<MainWindow> window;
};

} // namespace drellow::ui::test
