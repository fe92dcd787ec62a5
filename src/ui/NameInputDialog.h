#pragma once
// The small dialog that asks for one name, shared by the catalog editors, with a test seam
// that answers it without a modal loop.
#include <functional>
#include <optional>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;

namespace drellow::ui {

class NameInputDialog : public QDialog {
    Q_OBJECT
public:
    NameInputDialog(const QString &caption, const QString &prompt, const QString &text,
                    QWidget *parent = nullptr);

    QString text() const;

    // Shows the dialog modally over the parent's window. On 确定 text becomes the entry and the
    // result is true; otherwise text is emptied and the result is false.
    static bool getName(QWidget *parent, const QString &caption, const QString &prompt, QString &text);

    // Asks again, each time with an empty field, until the user cancels (nothing) or enters a
    // text that is not blank after trimming and that accepted() takes. Rejected texts are not
    // reported here; accepted() may say why itself.
    static std::optional<QString> askUntilAccepted(QWidget *parent, const QString &caption,
                                                   const QString &prompt,
                                                   const std::function<bool(const QString &)> &accepted);

    // --- test seam ---
    struct Asked {
        QString caption;
        QString prompt;
        QString initialText;
    };
    // While on, no dialog is shown: each call records itself and takes the next queued answer
    // (a text answered with 确定, or nothing for 取消); an empty queue answers 取消.
    static void setTestMode(bool on);
    static bool testMode();
    static void setNextAnswer(const std::optional<QString> &answer);   // also turns test mode on
    static const QList<Asked> &asked();
    static void clearAsked();

private:
    QLabel *promptLabel_ = nullptr;
    QLineEdit *nameEdit_ = nullptr;
};

} // namespace drellow::ui
