#pragma once

#include "ui/destination/DestinationParts.h"
#include "ui/theme/ThemeWatcher.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class FavoritesList;
class DestinationReadings;

// The destination folder as one large button (icon, name, path or "Not connected", chevron) that opens the
// favorites popover. Disabled while an offload runs.
class DestinationPicker : public QAbstractButton
{
    Q_OBJECT

public:
    DestinationPicker(DestinationParts parts, DestinationReadings &readings,
                      std::function<void(const QString &tab)> openSettings, QWidget *parent = nullptr);

    void setFolder(const QString &path);
    const QString &folder() const { return m_folder; }
    // The favorite's name, else the folder's own name.
    QString title() const;
    QString subtitle() const;
    bool isConnected() const;
    FavoritesList *popover() const;
    bool showingList() const;
    void showList();
    void closeList();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();

    ThemeWatcher m_theme;
    DestinationParts m_parts;
    DestinationReadings &m_readings;
    std::function<void(const QString &)> m_openSettings;
    QString m_folder;
    QPointer<FavoritesList> m_popover;
    bool m_hovering = false;
};
