#pragma once
// The About box: product title, version, the size of the rainfall database and the maker's link.
#include <functional>
#include <QDialog>
#include <QUrl>

class QLabel;

namespace drellow::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // openLink hands the maker's link to the desktop; it is only offered for an http(s) link.
    AboutDialog(const QString &productTitle, const QString &version, int provinceCount,
                int cityCount, const QString &makerLink, std::function<void(const QUrl &)> openLink,
                QWidget *parent = nullptr);

    // Clicks the maker's link as a user would (nothing when there is none).
    void activateMakerLink();

private:
    QString makerLink_;
    std::function<void(const QUrl &)> openLink_;
};

} // namespace drellow::ui
