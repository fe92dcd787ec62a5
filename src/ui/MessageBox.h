#pragma once
// The program's message boxes with their fixed Chinese captions, behind one seam so that tests
// can answer them without a modal loop (the boxes never block while test mode is on). A box
// whose parent window is hidden appears over the nearest window above it that is on screen.
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "core/result.h"

class QWidget;

namespace drellow::ui {

class MessageBox {
public:
    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;

    // "错误" with the error icon.
    static Button error(QWidget *parent, const QString &text);
    // The "错误" box of a failure from core, data or report: "错误：" and its detail.
    static Button failure(QWidget *parent, const Error &failure);
    // "信息" with the information icon.
    static Button information(QWidget *parent, const QString &text);
    // "提示": a plain notice.
    static Button notice(QWidget *parent, const QString &text);
    // "确认": OK/Cancel by default; the icon is chosen by the caller (question or warning).
    static Button confirm(QWidget *parent, const QString &text,
                          QMessageBox::Icon icon = QMessageBox::Question,
                          Buttons buttons = Buttons(QMessageBox::Ok | QMessageBox::Cancel));
    // "询问": 是/否/取消 by default, question icon.
    static Button ask(QWidget *parent, const QString &text,
                      Buttons buttons = Buttons(QMessageBox::Yes | QMessageBox::No
                                                | QMessageBox::Cancel));
    // A question under a caption of the caller's own ("删除"), question icon.
    static Button question(QWidget *parent, const QString &caption, const QString &text,
                           Buttons buttons = Buttons(QMessageBox::Yes | QMessageBox::No));

    // A box with its own caption (a command's name), e.g. "更新" or "各地海绵城市规范".
    static Button custom(QWidget *parent, const QString &caption, const QString &text,
                         QMessageBox::Icon icon, Buttons buttons, Button defaultButton);

    // --- test seam ---
    struct Shown {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool underBusyCursor = false;   // an override cursor (WaitCursor) was in force
        // The window the box belongs to and whether it was on screen: a box over a hidden
        // window appears at the screen's corner.
        QPointer<QWidget> parentWindow;
        QString parentWindowClass;   // kept after the window is gone
        bool overVisibleWindow = false;
    };
    // While on, no box is shown: each call records itself and returns the next queued answer,
    // or, when none is queued, the box's safest button (Cancel/No when offered, else OK).
    static void setTestMode(bool on);
    static bool testMode();
    static void setNextAnswer(Button answer);   // queued; also turns test mode on
    static const QList<Shown> &shown();         // every box since the last clearShown()
    static void clearShown();

private:
    static Button show(QWidget *parent, const QString &caption, const QString &text,
                       QMessageBox::Icon icon, Buttons buttons, Button defaultButton);
};

} // namespace drellow::ui
