/*
 * Builds the modal message boxes and, in test mode, answers them without showing one. The public
 * calls differ just in caption, icon, button set and default button, and all of them end in
 * show(), which first settles the owner window. From there a box either runs modally or is
 * recorded in the shared test state and answered from its queue. That state has no lock, so calls
 * belong on the GUI thread.
 */
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QQueue>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {
struct TestState {
    bool on = false;
    QQueue<MessageBox::Button> answers;
    QList<MessageBox::Shown> shown;
};
// The function-local static is built on first use, so the state does not depend on the order in
// which other files' globals are initialised.
TestState &state()
{
    static TestState s;
    return s;
}

// The button texts the users know, independent of any installed translation.
void labelButtons(QMessageBox &box)
{
    const struct { QMessageBox::StandardButton button; const char16_t *text; } labels[] = {
        {QMessageBox::Ok, u"确定"}, {QMessageBox::Cancel, u"取消"},
        {QMessageBox::Yes, u"是"}, {QMessageBox::No, u"否"},
    };
    // box.button() gives null for a button the box was not built with, so one table serves every
    // button set.
    for (const auto &l : labels)
        if (QAbstractButton *b = box.button(l.button))
            b->setText(QString::fromUtf16(l.text));
}

// The window a box appears over: parent's, or, while that is hidden (a dialog not yet shown,
// or closed a moment ago), the nearest window above it that is on screen. A box over a hidden
// window would appear at the screen's corner.
QWidget *ownerOnScreen(QWidget *parent)
{
    // window() climbs to the top-level window holding w, and its parentWidget() is the widget that
    // window was opened over, so each pass moves up one window.
    for (QWidget *w = parent; w; w = w->window()->parentWidget())
        if (w->window()->isVisible())
            return w;
    // With nothing on screen the caller's parent stands, which may be null; show() allows for
    // that.
    return parent;
}

MessageBox::Button safestButton(MessageBox::Buttons buttons)
{
    // The order is the rule: the first button on offer wins, so OK/Cancel gives Cancel, Yes/No
    // gives No, and OK alone gives OK. A set with none of the four gives NoButton.
    for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok, QMessageBox::Yes})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}
} // namespace

MessageBox::Button MessageBox::error(QWidget *parent, const QString &text)
{
    return show(parent, u"错误"_s, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

MessageBox::Button MessageBox::failure(QWidget *parent, const Error &failure)
{
    return error(parent, u"错误："_s + failure.detail);
}

MessageBox::Button MessageBox::information(QWidget *parent, const QString &text)
{
    return show(parent, u"信息"_s, text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
}

MessageBox::Button MessageBox::notice(QWidget *parent, const QString &text)
{
    return show(parent, u"提示"_s, text, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok);
}

MessageBox::Button MessageBox::confirm(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                       Buttons buttons)
{
    return show(parent, u"确认"_s, text, icon, buttons, safestButton(buttons));
}

MessageBox::Button MessageBox::question(QWidget *parent, const QString &caption, const QString &text,
                                        Buttons buttons)
{
    return show(parent, caption, text, QMessageBox::Question, buttons, safestButton(buttons));
}

MessageBox::Button MessageBox::ask(QWidget *parent, const QString &text, Buttons buttons)
{
    return show(parent, u"询问"_s, text, QMessageBox::Question, buttons, safestButton(buttons));
}

MessageBox::Button MessageBox::custom(QWidget *parent, const QString &caption, const QString &text,
                                      QMessageBox::Icon icon, Buttons buttons, Button defaultButton)
{
    return show(parent, caption, text, icon, buttons, defaultButton);
}

void MessageBox::setTestMode(bool on)
{
    // Switching off drops unused answers so that they cannot reach a later test, while the record
    // of shown boxes stays until clearShown().
    state().on = on;
    if (!on)
        state().answers.clear();
}

bool MessageBox::testMode()
{
    return state().on;
}

void MessageBox::setNextAnswer(Button answer)
{
    state().on = true;
    // Answers come out in the order they were queued. They are not checked against the buttons the
    // box offers.
    state().answers.enqueue(answer);
}

const QList<MessageBox::Shown> &MessageBox::shown()
{
    // This is the live list, not a copy: later boxes appear in it and clearShown() empties it.
    return state().shown;
}

void MessageBox::clearShown()
{
    state().shown.clear();
}

MessageBox::Button MessageBox::show(QWidget *parent, const QString &caption, const QString &text,
                                    QMessageBox::Icon icon, Buttons buttons, Button defaultButton)
{
    parent = ownerOnScreen(parent);
    TestState &s = state();
    if (s.on) {
        QWidget *window = parent ? parent->window() : nullptr;
        // Recorded before an answer is taken, so a box that falls back to its default button is
        // listed too.
        s.shown.append({caption, text, icon, QGuiApplication::overrideCursor() != nullptr, window,
                        window ? QString::fromLatin1(window->metaObject()->className()) : QString(),
                        window && window->isVisible()});
        if (!s.answers.isEmpty())
            return s.answers.dequeue();
        return defaultButton;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    // Texts can carry outside words (file names, a server's release notes): never markup or links.
    box.setTextFormat(Qt::PlainText);
    // The buttons exist once the constructor has received the set, so they can be relabelled only
    // from here on.
    labelButtons(box);
    // NoButton leaves the choice of default to Qt.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return Button(box.exec());
}

} // namespace drellow::ui
