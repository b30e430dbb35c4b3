#pragma once

#include <QIcon>
#include <QString>
#include <QUrl>

#include <optional>

// Where Orvel points the user at its maker, and how it names its own version. Stateless; main thread or any thread.
namespace Support {

// The product's configuration.
inline constexpr char supportAddress[] = "support@orvel.app";
inline constexpr char supportContactName[] = "Orvel Support";
inline constexpr char makerName[] = "Orvel Studio";
inline constexpr char tipJarAddress[] = "https://ko-fi.com/orvelapp";

// A mail link to the support address: "subject", then "body" only when a body is given (an empty one included).
QUrl mailURL(const QString &subject, const std::optional<QString> &body = std::nullopt);
// "Orvel Support", with room for the user's message above the version line.
QUrl supportEmailURL(const QString &marketingVersion, const QString &systemVersion);
QUrl tipJarURL();

// The version as people see it: the raw value trimmed, "1.0" when there is none.
QString marketingVersion(const QString &raw);
// The build number: the raw value trimmed, "?" when there is none.
QString bundleBuild(const QString &raw);
// The running system as its maker names it ("Debian GNU/Linux 12 (bookworm)").
QString systemVersion();

// What the About box shows. No build number: the version line stands alone.
struct AboutPanelOptions
{
    QString applicationName;
    QString applicationVersion;
    QString version; // empty: no build in parentheses
    std::optional<QIcon> icon;
};
// The icon is left out when it is missing or has no size.
AboutPanelOptions aboutPanelOptions(const QString &marketingVersion, const std::optional<QIcon> &icon);

} // namespace Support
