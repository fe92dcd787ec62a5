#pragma once
// Files and links handed to the desktop's default handler (PDF viewer, image viewer, browser).
// Where none takes them, the user is told which file or link did not open, and why nothing
// happened, instead of a line on stderr.
#include <functional>
#include <QString>
#include <QUrl>

class QWidget;

namespace drellow::ui {

using DesktopOpener = std::function<bool(const QUrl &)>;

// Opens url with opener (tests' stand-in), or with the desktop when opener is empty. On failure
// an "错误" box over parent names the file or link, followed by afterwards (where a file was
// saved, say) when it is not empty.
bool openOnDesktop(QWidget *parent, const QUrl &url, const DesktopOpener &opener,
                   const QString &afterwards = QString());

// The message of a failed opening.
QString openFailureText(const QUrl &url);

} // namespace drellow::ui
