#pragma once
// The maker's links and the update service, fixed when the product is built (CMake cache
// values DRELLOW_*). An empty value means the build does not offer that command.
#include <QString>
#include <QUrl>

namespace drellow {

struct ProductSettings {
    QString productTitle;
    QString updateEndpoint;
    QString codesShareLink;
    QString codesShareAccessCode;
    QString chatGroupNumber;
    QString chatGroupJoinLink;
    QString makerSiteLink;

    // The values this build was configured with.
    static ProductSettings builtIn();

    // The update service as a URL, or an invalid URL when none (or no http(s) address) is
    // configured. An address without a path gets the service's usual path.
    QUrl updateUrl() const;
};

// True for a link the program hands to the desktop: absolute http:// or https:// only, so a
// text from outside can never start a local program or script ("file:", "javascript:", ...),
// and without user information ("user@host"), which would hide the host the link opens.
bool isWebLink(const QString &link);

} // namespace drellow
