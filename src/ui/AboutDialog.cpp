/*
 * Builds a box of stacked, centred labels above an OK button and passes a click on the maker's
 * link to a callback given by the caller. The constructor does all the layout and connects the
 * link label only when isWebLink accepts the trimmed link. activateMakerLink repeats that test,
 * because it can also be called directly, without a click.
 */
#include "ui/AboutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "net/product_settings.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

AboutDialog::AboutDialog(const QString &productTitle, const QString &version, int provinceCount,
                         int cityCount, const QString &makerLink,
                         std::function<void(const QUrl &)> openLink, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      makerLink_(makerLink.trimmed()), openLink_(std::move(openLink))
{
    setObjectName(u"FormAbout"_s);
    setWindowTitle(u"关于"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(32, 24, 32, 16);
    // Plain text is the default for each label, so a title or link holding characters such as "<"
    // is shown as written and not parsed as markup.
    auto addLabel = [&](const QString &name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        return label;
    };
    QLabel *title = addLabel(u"LabelTitle"_s, productTitle);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    addLabel(u"LabelVersion"_s, u"版本：Ver%1"_s.arg(version));
    addLabel(u"LabelDBRowNum"_s, u"数据包括省/直辖市：%1；市/地：%2"_s.arg(provinceCount).arg(cityCount));

    QLabel *link = addLabel(u"LinkLabel1"_s, makerLink_);
    if (isWebLink(makerLink_)) {
        // The link text is escaped; the click goes through openLink, never straight to the desktop.
        link->setTextFormat(Qt::RichText);
        // "#maker" is only a placeholder target: activateMakerLink takes no argument and opens
        // makerLink_ instead.
        link->setText(u"<a href=\"#maker\">%1</a>"_s.arg(makerLink_.toHtmlEscaped()));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(link, &QLabel::linkActivated, this, &AboutDialog::activateMakerLink);
    } else {
        // Text that is no web link stays readable but cannot be clicked; an empty one is hidden so
        // it takes no room.
        link->setVisible(!makerLink_.isEmpty());
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Has to stay last, since sizeHint only covers the widgets already in the layout.
    setFixedSize(sizeHint());
}

void AboutDialog::activateMakerLink()
{
    // Calling an empty std::function would throw, so a dialog made without a callback ignores the
    // click.
    if (isWebLink(makerLink_) && openLink_)
        openLink_(QUrl(makerLink_));
}

} // namespace drellow::ui
