#pragma once

#include "stores/FavoriteDestination.h"
#include "app/destination/DestinationReadings.h"
#include "ui/theme/ThemeWatcher.h"

#include <QAbstractButton>

#include <optional>

// One favorite destination in the popover: its symbol, name (with "Default" on the default one), folder or "Not
// connected", free space and a checkmark on the one in use. A favorite whose folder cannot be reached is dimmed
// and takes no clicks.
class FavoriteRow : public QAbstractButton
{
    Q_OBJECT

public:
    // `reading`: what is known of the favorite's folder; none while it is still being read (drawn as reachable,
    // without free space).
    FavoriteRow(const FavoriteDestination &favorite, bool isCurrent, bool isDefault,
                const std::optional<DestinationFacts> &reading, QWidget *parent = nullptr);

    // What the row shows now, in place: a row keeps its focus and hover while its folder's facts change.
    void showFavorite(const FavoriteDestination &favorite, bool isCurrent, bool isDefault,
                      const std::optional<DestinationFacts> &reading);

    const FavoriteDestination &favorite() const { return m_favorite; }
    bool isCurrent() const { return m_current; }
    bool isDefault() const { return m_default; }
    bool isConnected() const { return m_connected; }
    // What the row writes, for tests and accessibility.
    QString subtitle() const;
    std::optional<QString> freeText() const;
    QString helpText() const;

    // "externaldrive.fill" for a folder on a removable drive (under /media or /run/media), else "folder.fill".
    static QString symbolFor(const QString &path);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ThemeWatcher m_theme;
    FavoriteDestination m_favorite;
    bool m_current = false;
    bool m_default = false;
    bool m_connected = true;
    std::optional<qint64> m_free;
    bool m_hovering = false;
};
