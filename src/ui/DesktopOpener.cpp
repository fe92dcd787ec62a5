/*
 * Sends a URL to the given opener or to QDesktopServices, and answers a refusal with one error box
 * that words a local file and a link differently.
 */
#include "ui/DesktopOpener.h"

#include <QDesktopServices>
#include <QDir>

#include "ui/MessageBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

QString openFailureText(const QUrl &url)
{
    if (url.isLocalFile())
        return u"无法打开“%1”：没有找到可以打开这种文件的程序。"_s.arg(QDir::toNativeSeparators(url.toLocalFile()));
    return u"无法打开链接“%1”：没有找到可以打开网页的程序。"_s.arg(url.toString());
}

bool openOnDesktop(QWidget *parent, const QUrl &url, const DesktopOpener &opener, const QString &afterwards)
{
    // An empty std::function tests false, so the desktop handler is used.
    if (opener ? opener(url) : QDesktopServices::openUrl(url))
        return true;
    QString text = openFailureText(url);
    if (!afterwards.isEmpty())
        text += u'\n' + afterwards;
    MessageBox::error(parent, text);
    return false;
}

} // namespace drellow::ui
