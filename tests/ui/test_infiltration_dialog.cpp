// The infiltration calculator window: result at once and after every edit, the balloon at an
// invalid field with the previous result kept, fresh defaults on each opening, the two tables.
#include <memory>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/BalloonHint.h"
#include "ui/InfiltrationDialog.h"
#include "ui/InfiltrationHintDialog.h"

using namespace drellow;
using namespace drellow::ui;
using namespace Qt::StringLiterals;

namespace {

// Works the calculator as a user would: types into its fields with QTest and reads the outcome
// from its widgets by object name. retype() changes an input key by key, while resultText() and
// lastProcessLine() fetch the result and the calculation behind it. The expected numbers all
// follow from Wp = a×K×J×As×Ts. The first two tests build a new window per round; the last keeps
// one window, because it checks that the table window is reused.
QString resultText(const InfiltrationDialog &d)
{
    return d.findChild<QLineEdit *>(u"Edit_Result"_s)->text();
}

// The memo's last line is the one with the numbers filled in. An empty memo is fine: split() then
// returns one empty string, so last() has something to return.
QString lastProcessLine(const InfiltrationDialog &d)
{
    const QString text = d.findChild<QPlainTextEdit *>(u"Memo_Result"_s)->toPlainText();
    return text.split(u'\n').last();
}

// Replaces a field's text the way a user does: select all, then type.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // Leaves the field empty for a moment, which is itself invalid input, so each retype passes
    // through the error state. With an empty text nothing follows, and the field stays cleared.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

TEST(InfiltrationDialog, DefaultsShowTheResultAtOnce)
{
    // Twice: every opening is a new window back at the defaults, whatever the last one held.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        InfiltrationDialog dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), u"渗透量计算"_s);
        const char16_t *names[] = {u"Edit_a", u"Edit_K1", u"Edit_K2", u"Edit_J", u"Edit_As", u"Edit_Ts"};
        const QString defaults[] = {u"0.6"_s, u"5.0"_s, u"-5"_s, u"1"_s, u"50"_s, u"86400"_s};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dialog.findChild<QLineEdit *>(QString::fromUtf16(names[i]))->text(), defaults[i]);
        // 0.6 × 5×10^-5 × 1 × 50 × 86400 = 129.6, shown with two decimals.
        EXPECT_EQ(resultText(dialog), u"129.60"_s);
        // The line prints the parsed numbers, not the field texts: 5.0 appears as 5.
        EXPECT_EQ(lastProcessLine(dialog), u"Wp = 0.6×5×10^(-5)×1×50×86400 = 129.60 m3"_s);
        EXPECT_TRUE(dialog.findChild<QPlainTextEdit *>(u"Memo1"_s)->toPlainText()
                        .startsWith(u"渗透量公式 :Wp=a×K×J×As×Ts\n\n式中："_s));
        retype(dialog.field(InfiltrationField::Area), u"100"_s);   // spoil it for the next opening
        EXPECT_EQ(resultText(dialog), u"259.20"_s);
    }
}

TEST(InfiltrationDialog, InvalidFieldShowsBalloonAndKeepsResult)
{
    struct Case {
        const char *name;
        InfiltrationField field;
        QString typed;
        QString message;
    };
    // The whole text must be a number: 0.6a is refused, not read as 0.6. The exponent's message
    // names K, since K is entered in two fields, as factor and power of ten.
    const Case cases[] = {
        {"cleared area", InfiltrationField::Area, QString(), u"出错：[渗透面积As]数值有误，请检查！"_s},
        {"half-typed exponent", InfiltrationField::PermeabilityExponent, u"-"_s,
         u"出错：[渗透系数K]数值有误，请检查！"_s},
        {"letter in the safety factor", InfiltrationField::SafetyFactor, u"0.6a"_s,
         u"出错：[安全系数a]数值有误，请检查！"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfiltrationDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Twice the default duration gives twice the result, 259.20. A result that fell back to
        // the defaults would show 129.60 and so could not pass for the kept one.
        retype(dialog.field(InfiltrationField::Duration), u"172800"_s);
        ASSERT_EQ(resultText(dialog), u"259.20"_s);

        QLineEdit *edit = dialog.field(c.field);
        retype(edit, c.typed);
        EXPECT_TRUE(dialog.balloon()->isVisible());
        EXPECT_EQ(dialog.balloon()->text(), c.message);
        EXPECT_EQ(resultText(dialog), u"259.20"_s);   // the previous result stays
        // Unlike the result, the calculation is emptied, as it would not match the fields on
        // screen.
        EXPECT_TRUE(dialog.findChild<QPlainTextEdit *>(u"Memo_Result"_s)->toPlainText().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), edit);

        // Putting a number back brings the result and its calculation back.
        retype(edit, infiltrationDefaults()[size_t(c.field)]);
        EXPECT_EQ(resultText(dialog), u"259.20"_s);
        EXPECT_EQ(lastProcessLine(dialog), u"Wp = 0.6×5×10^(-5)×1×50×172800 = 259.20 m3"_s);
        EXPECT_FALSE(dialog.balloon()->isVisible());
    }
}

TEST(InfiltrationDialog, QuestionButtonsOpenTheirTables)
{
    struct Case {
        const char16_t *button;
        ReferenceTable table;
        QString caption;
        QString contains;
    };
    // The first button comes again at the end: the reused window has to switch back from the area
    // table to the soil table.
    const Case cases[] = {
        {u"Button_K_Info", ReferenceTable::SoilPermeability, u"土壤渗透系数取值范围"_s, u"粉质黏土"_s},
        {u"Button1", ReferenceTable::InfiltrationArea, u"有效渗透面积"_s, u"地下渗透设施的顶面"_s},
        {u"Button_K_Info", ReferenceTable::SoilPermeability, u"土壤渗透系数取值范围"_s, u"表1-3 土壤渗透系数"_s},
    };
    InfiltrationDialog dialog;
    dialog.show();
    InfiltrationHintDialog *first = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.button).toStdString());
        QString caption;
        QString text;
        bool modal = false;
        // Queued before the click, because the click returns only after the modal table window has
        // closed. The timer fires in that window's event loop, copies what is to be checked and
        // rejects the window so that the test can go on.
        QTimer::singleShot(0, [&] {
            auto *shown = qobject_cast<InfiltrationHintDialog *>(QApplication::activeModalWidget());
            if (!shown)
                return;
            caption = shown->windowTitle();
            text = shown->tableText();
            modal = shown->isModal();
            shown->reject();
        });
        QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromUtf16(c.button)), Qt::LeftButton);
        EXPECT_TRUE(modal);
        EXPECT_EQ(caption, c.caption);
        EXPECT_TRUE(text.contains(c.contains)) << text.toStdString();
        ASSERT_NE(dialog.referenceDialog(), nullptr);
        EXPECT_EQ(dialog.referenceDialog()->currentTable(), c.table);
        if (!first)
            first = dialog.referenceDialog();
        EXPECT_EQ(dialog.referenceDialog(), first);   // created once, kept by the calculator
        // As the parent, the calculator owns the table window, so `first` stays valid through all
        // rounds and nothing here deletes it.
        EXPECT_EQ(dialog.referenceDialog()->parent(), &dialog);
    }
}
