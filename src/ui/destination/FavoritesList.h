#pragma once

#include <QFrame>

#include <functional>
#include <optional>

class AppSettings;
class DestinationController;
class DestinationStore;
class FavoriteRow;
class PopoverAction;
class DestinationReadings;

// The popover under the destination picker: the favorites, each making its folder the destination, then the
// commands to add the current folder, to choose another one and to edit the favorites in the settings window.
// Shown again whenever the favorites, the destination, the mounts or a favorite's reading change: in place while the
// same favorites and commands stand, so that a drive coming or going takes no row from under the pointer or the focus.
class FavoritesList : public QFrame
{
    Q_OBJECT

public:
    // `openSettings` opens the settings window on the named tab.
    FavoritesList(AppSettings &settings, DestinationStore &store, DestinationController &destination,
                  DestinationReadings &readings, std::function<void()> close,
                  std::function<void(const QString &tab)> openSettings, QWidget *parent = nullptr);

    QList<FavoriteRow *> rows() const;
    QList<PopoverAction *> actions() const;
    void rebuild();

private:
    bool showInPlace();
    void buildAnew();
    // The command to add the destination, while it is no favorite.
    std::optional<QString> addFavoriteText() const;

    AppSettings &m_settings;
    DestinationStore &m_store;
    DestinationController &m_destination;
    DestinationReadings &m_readings;
    std::function<void()> m_close;
    std::function<void(const QString &)> m_openSettings;
};
