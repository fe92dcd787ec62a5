// The guards of the test switches put every switch back even when the test that set them fails
// half-way: later tests must meet real dialogs again, and no queued answer may leak into them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/NameInputDialog.h"
#include "ui_test_switches.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

// Turns every switch on through its guard, queues answers, then fails a fatal assertion.
void failWithEverySwitchOn()
{
    const MessageBoxTestMode messageBoxes;
    const FileDialogTestMode fileDialogs;
    const NameInputTestMode namePrompts;
    MessageBox::setNextAnswer(QMessageBox::Yes);
    FileDialog::setNextFileName(u"/tmp/leaked.txt"_s);
    NameInputDialog::setNextAnswer(u"leaked"_s);
    MessageBox::information(nullptr, u"shown while guarded"_s);
    ASSERT_TRUE(false) << "deliberate failure while guarded";
}

TEST(TestSwitchGuards, AFailedAssertionLeavesEverySwitchOffAndNoAnswerQueued)
{
    ASSERT_FALSE(MessageBox::testMode());
    ASSERT_FALSE(FileDialog::testMode());
    ASSERT_FALSE(NameInputDialog::testMode());

    EXPECT_FATAL_FAILURE(failWithEverySwitchOn(), "deliberate failure while guarded");

    EXPECT_FALSE(MessageBox::testMode());
    EXPECT_FALSE(FileDialog::testMode());
    EXPECT_FALSE(NameInputDialog::testMode());
    EXPECT_TRUE(MessageBox::shown().isEmpty());

    // Switched on again, the dialogs give their unanswered replies, not the answers queued above.
    const MessageBoxTestMode messageBoxes;
    const FileDialogTestMode fileDialogs;
    const NameInputTestMode namePrompts;
    EXPECT_EQ(MessageBox::ask(nullptr, u"再问"_s), QMessageBox::Cancel);
    EXPECT_EQ(FileDialog::getOpenFileName(nullptr, u"打开"_s, u"*.txt"_s, QString()), QString());
    QString name = u"原名"_s;
    EXPECT_FALSE(NameInputDialog::getName(nullptr, u"名称"_s, u"输入："_s, name));
}

TEST(TestSwitchGuards, AnInnerGuardRestoresTheOuterOne)
{
    const MessageBoxTestMode outer;
    {
        const MessageBoxTestMode inner;
        MessageBox::notice(nullptr, u"inner"_s);
    }
    EXPECT_TRUE(MessageBox::testMode());   // still the outer guard's
}

} // namespace
} // namespace drellow::ui::test
