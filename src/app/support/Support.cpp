/*
 * Builds the support links, the version texts and the About box contents from values the caller
 * passes in. supportEmailURL supplies a fixed subject and a body with the version line, and
 * mailURL encodes both into a mailto link. The version helpers trim their input and put a
 * placeholder where nothing is left. No state is kept between calls except the tip jar link, which
 * is built once.
 */
#include "app/support/Support.h"

#include <QSysInfo>

namespace Support {

QUrl mailURL(const QString &subject, const std::optional<QString> &body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromLatin1(supportAddress));
    // Every reserved character is encoded, so that "+", "&" and "=" in a value reach the mail client as typed and a
    // space is "%20", never "+".
    QByteArray query = "subject=" + QUrl::toPercentEncoding(subject);
    // Tests for presence, not for text: an empty body still adds "&body=".
    if (body)
        query += "&body=" + QUrl::toPercentEncoding(*body);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    // The fallback drops subject and body, so the user still gets a link to the address.
    if (!url.isValid())
        return QUrl(QStringLiteral("mailto:") + QString::fromLatin1(supportAddress));
    return url;
}

QUrl supportEmailURL(const QString &marketingVersion, const QString &systemVersion)
{
    return mailURL(QStringLiteral("Orvel Support"),
                   QStringLiteral("\n\n—\nOrvel ") + marketingVersion + QStringLiteral(", ") + systemVersion);
}

QUrl tipJarURL()
{
    static const QUrl url(QString::fromLatin1(tipJarAddress));
    return url;
}

QString marketingVersion(const QString &raw)
{
    const QString trimmed = raw.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("1.0") : trimmed;
}

QString bundleBuild(const QString &raw)
{
    const QString trimmed = raw.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed;
}

QString systemVersion()
{
    return QSysInfo::prettyProductName();
}

AboutPanelOptions aboutPanelOptions(const QString &marketingVersion, const std::optional<QIcon> &icon)
{
    AboutPanelOptions options{QStringLiteral("Orvel"), QStringLiteral("Version ") + marketingVersion, QString(), {}};
    if (icon && !icon->isNull() && !icon->availableSizes().isEmpty()) {
        // Only the first listed size is tested; a zero width or height leaves the icon unset.
        const QSize size = icon->availableSizes().constFirst();
        if (size.width() > 0 && size.height() > 0)
            options.icon = icon;
    } else if (icon && !icon->isNull()) {
        // A scalable icon lists no fixed sizes; it has a size once drawn.
        const QSize size = icon->actualSize(QSize(64, 64));
        if (size.width() > 0 && size.height() > 0)
            options.icon = icon;
    }
    return options;
}

} // namespace Support
