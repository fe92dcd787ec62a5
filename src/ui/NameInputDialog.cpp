/*
 * Asks for a single line of text in a modal dialog, or replays queued answers in test mode.
 * getName() is the one place that chooses between the two, and askUntilAccepted() loops over it,
 * so its retries work the same with scripted answers. The test state is one static object shared
 * by all calls; turning test mode off drops unused answers but keeps the record of questions.
 */
#include "ui/NameInputDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QVBoxLayout>

#include "core/textfile.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

// An answer without a value stands for a cancelled dialog, which differs from an empty string:
// that is an empty entry confirmed with OK.
struct TestState {
    bool on = false;
    QQueue<std::optional<QString>> answers;
    QList<NameInputDialog::Asked> asked;
};

TestState &testState()
{
    static TestState state;
    return state;
}

} // namespace

NameInputDialog::NameInputDialog(const QString &caption, const QString &prompt, const QString &text,
                                 QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"FormMyInputBox"_s);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *group = new QGroupBox(this);
    promptLabel_ = new QLabel(prompt, group);
    promptLabel_->setObjectName(u"Label_Prompt"_s);
    nameEdit_ = new QLineEdit(text, group);
    nameEdit_->setObjectName(u"Edit_Input"_s);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(promptLabel_);
    groupLayout->addWidget(nameEdit_);

    auto *okButton = new QPushButton(u"确定"_s, this);
    okButton->setObjectName(u"Button_OK"_s);
    okButton->setDefault(true);
    auto *cancelButton = new QPushButton(u"取消"_s, this);
    cancelButton->setObjectName(u"Button_Cancel"_s);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(294, 115);

    // resize() has to come first, since the centring uses the dialog's own size. A parent window
    // frame of 1000 x 800 at (0, 0) has its centre at (499, 399), so the dialog goes to (352,
    // 342).
    if (parent) {
        const QRect area = parent->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

QString NameInputDialog::text() const
{
    return nameEdit_->text();
}

bool NameInputDialog::getName(QWidget *parent, const QString &caption, const QString &prompt, QString &text)
{
    TestState &state = testState();
    if (state.on) {
        // text still holds the initial value here; it is recorded before the answer overwrites it.
        state.asked.append({caption, prompt, text});
        const std::optional<QString> answer = state.answers.isEmpty() ? std::nullopt : state.answers.dequeue();
        text = answer.value_or(QString());
        return answer.has_value();
    }
    NameInputDialog dialog(caption, prompt, text, parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    text = ok ? dialog.text() : QString();
    return ok;
}

std::optional<QString> NameInputDialog::askUntilAccepted(QWidget *parent, const QString &caption,
                                                         const QString &prompt,
                                                         const std::function<bool(const QString &)> &accepted)
{
    for (;;) {
        QString text;
        if (!getName(parent, caption, prompt, text))
            return std::nullopt;
        // Blankness is judged on the trimmed text, but accepted() and the caller get the entry as
        // typed. In test mode, queued answers "  " and "A" cost two rounds; once the queue is
        // empty, getName() reports a cancel and the loop ends.
        if (!trimText(text).isEmpty() && accepted(text))
            return text;
    }
}

void NameInputDialog::setTestMode(bool on)
{
    testState().on = on;
    if (!on)
        testState().answers.clear();
}

bool NameInputDialog::testMode()
{
    return testState().on;
}

void NameInputDialog::setNextAnswer(const std::optional<QString> &answer)
{
    testState().on = true;
    testState().answers.enqueue(answer);
}

const QList<NameInputDialog::Asked> &NameInputDialog::asked()
{
    return testState().asked;
}

void NameInputDialog::clearAsked()
{
    testState().asked.clear();
}

} // namespace drellow::ui
