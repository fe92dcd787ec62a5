/*
 * Fills the product's settings from build-time macros and decides which addresses are usable as
 * web links. updateUrl() puts the configured endpoint through isWebLink() before it completes the
 * path, so an unusable endpoint ends as an invalid URL.
 */
#include "net/product_settings.h"

#include "product_settings_values.h"

using namespace Qt::StringLiterals;

namespace drellow {

ProductSettings ProductSettings::builtIn()
{
    ProductSettings s;
    s.productTitle = QString::fromUtf8(DRELLOW_SETTING_PRODUCT_TITLE);
    s.updateEndpoint = QString::fromUtf8(DRELLOW_SETTING_UPDATE_ENDPOINT);
    s.codesShareLink = QString::fromUtf8(DRELLOW_SETTING_CODES_SHARE_LINK);
    s.codesShareAccessCode = QString::fromUtf8(DRELLOW_SETTING_CODES_SHARE_ACCESS_CODE);
    s.chatGroupNumber = QString::fromUtf8(DRELLOW_SETTING_CHAT_GROUP_NUMBER);
    s.chatGroupJoinLink = QString::fromUtf8(DRELLOW_SETTING_CHAT_GROUP_JOIN_LINK);
    s.makerSiteLink = QString::fromUtf8(DRELLOW_SETTING_MAKER_SITE_LINK);
    return s;
}

QUrl ProductSettings::updateUrl() const
{
    const QString text = updateEndpoint.trimmed();
    if (!isWebLink(text))
        return {};
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // Only a missing path or a bare "/" is replaced; an address that names its own path keeps it.
    if (url.path().isEmpty() || url.path() == u"/"_s)
        url.setPath(u"/zb_users/upload/drellow/update.php"_s);
    return url;
}

// Blanks around the link are ignored for the verdict only; the caller's text is unchanged, so
// updateUrl() trims its own copy before parsing. Strict parsing rejects malformed text instead of
// repairing it.
bool isWebLink(const QString &link)
{
    const QString text = link.trimmed();
    if (!text.startsWith(u"http://"_s, Qt::CaseInsensitive)
        && !text.startsWith(u"https://"_s, Qt::CaseInsensitive))
        return false;
    // A link with user information ("https://example.org@evil.example/") shows one host and
    // opens another.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty();
}

} // namespace drellow
