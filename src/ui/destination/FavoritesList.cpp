/*
 * Builds the favorites popover and keeps it matched to the store, the settings and the folder
 * readings. Their change signals run rebuild, which first tries showInPlace and falls back to
 * buildAnew when the favorites' ids, their order or the add command differ. Rows and commands are
 * looked up among the direct children, not kept in lists of their own, so the order of creation is
 * the row order. A press goes to the destination controller or a callback, and a change it makes
 * in the store or settings comes back through the same signals.
 */
#include "ui/destination/FavoritesList.h"

#include "app/destination/DestinationController.h"
#include "stores/AppSettings.h"
#include "ui/destination/FavoriteRow.h"
#include "ui/destination/PopoverAction.h"
#include "app/destination/DestinationReadings.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

FavoritesList::FavoritesList(AppSettings &settings, DestinationStore &store, DestinationController &destination,
                             DestinationReadings &readings, std::function<void()> close,
                             std::function<void(const QString &)> openSettings, QWidget *parent)
    : QFrame(parent),
      m_settings(settings),
      m_store(store),
      m_destination(destination),
      m_readings(readings),
      m_close(std::move(close)),
      m_openSettings(std::move(openSettings))
{
    setObjectName(QStringLiteral("favoritesList"));
    // The content is 320 wide; the other 12 are the left and right margins of 6 set below.
    setFixedWidth(320 + 12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    const auto again = [this] { rebuild(); };
    connect(&m_store, &DestinationStore::favoritesChanged, this, again);
    connect(&m_store, &DestinationStore::defaultIDChanged, this, again);
    connect(&m_store, &DestinationStore::mountRevisionChanged, this, again);
    connect(&m_settings, &AppSettings::destinationPathChanged, this, again);
    connect(&m_readings, &DestinationReadings::readingChanged, this, again);
    // The layout is still empty here, so this first call ends in buildAnew.
    rebuild();
}

QList<FavoriteRow *> FavoritesList::rows() const
{
    return findChildren<FavoriteRow *>(Qt::FindDirectChildrenOnly);
}

QList<PopoverAction *> FavoritesList::actions() const
{
    return findChildren<PopoverAction *>(Qt::FindDirectChildrenOnly);
}

void FavoritesList::rebuild()
{
    if (!showInPlace())
        buildAnew();
}

std::optional<QString> FavoritesList::addFavoriteText() const
{
    const std::optional<QString> destination = m_settings.destinationPath();
    // Nothing to add when no destination is set or it is already a favorite. showInPlace compares
    // this result with the button to tell whether the command must appear, vanish or change its
    // text.
    if (!destination || m_store.favoriteForPath(destination))
        return std::nullopt;
    return QStringLiteral("Add \u201C") + QFileInfo(*destination).fileName() + QStringLiteral("\u201D to Favorites");
}

bool FavoritesList::showInPlace()
{
    // Nothing has been built yet. Without this check, no favorites and no destination would match
    // zero rows and no add command, and the popover would stay blank.
    if (!layout()->count())
        return false;
    const QList<FavoriteRow *> rows = this->rows();
    const QList<FavoriteDestination> favorites = m_store.favorites();
    if (rows.size() != favorites.size())
        return false;
    // Compared by id and position: a favorite with a new name or folder keeps its row, while a new
    // order builds the list anew.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i)->favorite().id != favorites.at(i).id)
            return false;
    }
    const auto *add = findChild<PopoverAction *>(QStringLiteral("addFavorite"), Qt::FindDirectChildrenOnly);
    // Equal when both are absent or both texts are the same, so a destination with another folder
    // name also builds the list anew.
    if ((add ? std::optional<QString>(add->text()) : std::nullopt) != addFavoriteText())
        return false;
    // The checks are all done before the first row is touched, so a false result leaves the rows
    // as they were.
    const std::optional<FavoriteDestination> current = m_store.favoriteForPath(m_settings.destinationPath());
    const std::optional<FavoriteDestination> defaultFavorite = m_store.defaultFavorite();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FavoriteDestination &favorite = favorites.at(i);
        rows.at(i)->showFavorite(favorite, current && current->id == favorite.id,
                                 defaultFavorite && defaultFavorite->id == favorite.id,
                                 m_readings.reading(favorite.path));
    }
    return true;
}

void FavoritesList::buildAnew()
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // Deleting a layout item does not delete its widget; the widgets are dealt with in the loop
    // below.
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
    // Detached first, so that widgets waiting for deletion are no longer found as rows.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
        // Not deleted at once, because a click on the add command can lead here while that very
        // button is still sending its signal.
        child->deleteLater();
    }

    const DestinationStore &store = m_store;
    const std::optional<QString> destination = m_settings.destinationPath();
    const std::optional<FavoriteDestination> current = store.favoriteForPath(destination);
    const std::optional<FavoriteDestination> defaultFavorite = store.defaultFavorite();

    auto *header = new QLabel(QStringLiteral("Favorites"), this);
    header->setFont(TextStyles::caption(QFont::DemiBold));
    header->setContentsMargins(8, 4, 8, 0);
    layout->addWidget(header);
    if (store.favorites().isEmpty()) {
        auto *hint = new QLabel(QStringLiteral("Save folders you use often to switch between them here."), this);
        hint->setObjectName(QStringLiteral("favoritesHint"));
        hint->setFont(TextStyles::caption());
        hint->setWordWrap(true);
        hint->setContentsMargins(8, 4, 8, 4);
        layout->addWidget(hint);
    }
    for (const FavoriteDestination &favorite : store.favorites()) {
        auto *row = new FavoriteRow(favorite, current && current->id == favorite.id,
                                    defaultFavorite && defaultFavorite->id == favorite.id,
                                    m_readings.reading(favorite.path), this);
        // The favorite the row shows when pressed: a row shown again in place may have been given another folder.
        connect(row, &QAbstractButton::clicked, this, [this, row] {
            const FavoriteDestination chosen = row->favorite(); // a copy: using it shows the row again
            m_destination.useFavorite(chosen);
            if (m_close)
                m_close();
        });
        layout->addWidget(row);
    }
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addSpacing(4);
    layout->addWidget(divider);
    layout->addSpacing(4);
    if (const std::optional<QString> text = addFavoriteText()) {
        auto *add = new PopoverAction(*text, QStringLiteral("star"), this);
        // showInPlace finds the command by this name. With another name it would seem absent, and
        // each change would build the list anew while the command stands.
        add->setObjectName(QStringLiteral("addFavorite"));
        // This command leaves the popover open, unlike the rows and the two commands below, so the
        // list can show the new favorite.
        connect(add, &QAbstractButton::clicked, this, [this] { m_destination.addCurrentDestinationToFavorites(); });
        layout->addWidget(add);
    }
    auto *other = new PopoverAction(QStringLiteral("Choose Other Folder\u2026"), QStringLiteral("folder"), this);
    other->setObjectName(QStringLiteral("chooseOther"));
    connect(other, &QAbstractButton::clicked, this, [this] {
        // Closed first, so that the popover is not still open while another folder is being
        // chosen.
        if (m_close)
            m_close();
        m_destination.chooseOtherDestination();
    });
    layout->addWidget(other);
    auto *edit = new PopoverAction(QStringLiteral("Edit Favorites\u2026"), QStringLiteral("slider.horizontal.3"), this);
    edit->setObjectName(QStringLiteral("editFavorites"));
    connect(edit, &QAbstractButton::clicked, this, [this] {
        if (m_close)
            m_close();
        if (m_openSettings)
            m_openSettings(QStringLiteral("destinations"));
    });
    layout->addWidget(edit);
    // Takes on the new height after rows or commands came or went; the width stays fixed.
    adjustSize();
}
