/*
 * Shows the favorites of the store as rows and sends the user's edits back to it. The handlers
 * here mostly change only the store; its signals then lead to refresh(), which builds the rows
 * again if the ids or their order differ and otherwise updates them in place. Each refresh also
 * starts folder checks, whose answers are kept by path in m_connected and drawn by
 * showConnection(). Changing the folder of the favorite in use goes one step further and hands the
 * favorite to the destination controller.
 */
#include "ui/settings/DestinationsSettingsView.h"

#include "app/destination/DestinationController.h"
#include "stores/AppSettings.h"
#include "ui/settings/ListRows.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/StoreList.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/TextStyles.h"
#include "volumes/VolumePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dynamic property in which a row keeps the pointer to its name field. rebuildRows() sets it
// and nameField() reads it back.
constexpr char nameKey[] = "nameField";

// The last part of a path. QFileInfo gives an empty file name for a path that ends in a slash, so
// slashes are cut first: "/media/card/" becomes "/media/card" and gives "card". A lone "/" is left
// as it is and gives an empty name.
QString folderName(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return QFileInfo(trimmed).fileName();
}

} // namespace

DestinationsSettingsView::DestinationsSettingsView(AppSettings &settings, DestinationStore &store,
                                                   DestinationController &destination,
                                                   FolderDialog::Chooser chooseFolder, QWidget *parent)
    : QWidget(parent),
      m_settings(settings),
      m_store(store),
      m_destination(destination),
      m_chooseFolder(std::move(chooseFolder))
{
    setObjectName(QStringLiteral("destinationsPane"));
    setFixedSize(560, 440);
    // With no chooser passed in, the folder dialog is used. window() is called each time the
    // dialog opens, so it finds the window the pane sits in by then, not the state during
    // construction.
    if (!m_chooseFolder) {
        m_chooseFolder = [this](const std::optional<QString> &start, const QString &message) {
            return FolderDialog::choose(window(), start, message);
        };
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(ListRows::title(this, QStringLiteral("Favorite Destinations"),
                                      QStringLiteral("Switch between these in the Destination stage. A favorite on a "
                                                     "drive that isn’t plugged in shows as Not Connected.")));

    auto *box = new ListBox(this);
    m_body = new QStackedWidget(box);
    m_list = new StoreList(m_body);
    m_list->setObjectName(QStringLiteral("favoriteList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAlternatingRowColors(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A move changes only the order in the store. The rows follow in refresh(), which sees the
    // same ids in another order and rebuilds.
    m_list->moveRows = [this](const std::set<qsizetype> &offsets, qsizetype destination) {
        m_store.move(offsets, destination);
    };
    m_empty = ListRows::emptyState(m_body, QStringLiteral("externaldrive"), QStringLiteral("No Favorites"),
                                   QStringLiteral("Click + to add a folder you offload to often."));
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    box->setList(m_body);

    m_add = box->addSymbolButton(QStringLiteral("plus"), QStringLiteral("Add a favorite folder"),
                                 QStringLiteral("Add favorite"));
    m_add->setObjectName(QStringLiteral("addFavorite"));
    m_remove = box->addSymbolButton(QStringLiteral("minus"), QStringLiteral("Remove the selected favorite"),
                                    QStringLiteral("Remove favorite"));
    m_remove->setObjectName(QStringLiteral("removeFavorite"));
    box->addStretch();
    m_change = box->addTextButton(QStringLiteral("Change Folder…"), 8);
    m_change->setObjectName(QStringLiteral("changeFolder"));
    m_makeDefault = box->addTextButton(QStringLiteral("Make Default"), 6);
    m_makeDefault->setObjectName(QStringLiteral("makeDefault"));
    layout->addWidget(box, 1);

    m_footer = SettingsText::caption(QStringLiteral("Orvel starts in the default favorite. If its drive isn’t "
                                                    "connected, it uses the one you used last."),
                                     this);
    m_footer->setObjectName(QStringLiteral("footer"));
    layout->addWidget(m_footer);
    m_error = SettingsText::warning(QString(), QStringLiteral("storeError"), this);
    layout->addWidget(m_error);

    connect(m_add, &QToolButton::clicked, this, &DestinationsSettingsView::addFavorite);
    connect(m_remove, &QToolButton::clicked, this, &DestinationsSettingsView::removeSelected);
    connect(m_list, &StoreList::deleteRequested, this, &DestinationsSettingsView::removeSelected);
    // The buttons work on exactly one selected row. The selection is read at the click, and with
    // none or several selected nothing happens.
    connect(m_change, &QToolButton::clicked, this, [this] {
        if (const std::optional<QUuid> id = singleSelection())
            changeFolder(*id);
    });
    connect(m_makeDefault, &QToolButton::clicked, this, [this] {
        if (const std::optional<QUuid> id = singleSelection())
            m_store.setDefault(*id);
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &DestinationsSettingsView::updateButtons);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_list->indexAt(pos);
        if (!index.isValid())
            return;
        // popup() returns at once, so the menu has to outlive this handler. It is a child of the
        // pane, and without delete on close each right click would leave one more menu behind
        // until the pane goes.
        QMenu *menu = rowMenu(m_list->idAt(index.row()), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
    connect(&m_store, &DestinationStore::favoritesChanged, this, &DestinationsSettingsView::refresh);
    connect(&m_store, &DestinationStore::defaultIDChanged, this, &DestinationsSettingsView::refresh);
    connect(&m_store, &DestinationStore::lastErrorChanged, this, &DestinationsSettingsView::refresh);
    // A drive came or went: each folder is asked again, and its row changes in place. Rows built afresh would take
    // away a name field the user is typing in.
    connect(&m_store, &DestinationStore::mountRevisionChanged, this, &DestinationsSettingsView::checkFolders);
    // The signals report only later changes, so the first fill is done by hand.
    refresh();
}

// Shortens the home folder to "~" for display. The slash is part of the test: with the home
// "/home/u", "/home/u/Clips" becomes "~/Clips", while "/home/u2/Clips" only shares the beginning
// and stays whole.
QString DestinationsSettingsView::abbreviatedPath(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

bool DestinationsSettingsView::isOnDrive(const QString &path)
{
    return VolumePaths::isUnderVolumeRoots(path);
}

// Null when the list has no row for the id. The widget belongs to the list and goes when the rows
// are rebuilt, so look it up again instead of keeping the pointer across a change of the store.
QWidget *DestinationsSettingsView::row(const QUuid &id) const
{
    const int index = m_list->rowOf(id);
    return index < 0 ? nullptr : m_list->itemWidget(m_list->item(index));
}

QLineEdit *DestinationsSettingsView::nameField(const QUuid &id) const
{
    QWidget *widget = row(id);
    return widget ? widget->property(nameKey).value<QLineEdit *>() : nullptr;
}

// No value both for an empty selection and for several rows, so callers needn't tell the two
// apart.
std::optional<QUuid> DestinationsSettingsView::singleSelection() const
{
    const std::set<QUuid> selected = m_list->selectedIds();
    if (selected.size() != 1)
        return std::nullopt;
    return *selected.begin();
}

// Throws away all rows and builds them in the store's order. Clearing the list loses its
// selection, so the selected ids are read first and selected again at the end. The name fields get
// no text here: refresh(), the only caller, fills them right after.
void DestinationsSettingsView::rebuildRows()
{
    const std::set<QUuid> selected = m_list->selectedIds();
    const std::optional<FavoriteDestination> byDefault = m_store.defaultFavorite();
    m_list->clear();
    for (const FavoriteDestination &favorite : m_store.favorites()) {
        auto *entry = new QListWidgetItem(m_list);
        entry->setData(Qt::UserRole, favorite.id);
        // Made without a parent: setItemWidget() below hands the row to the list, which deletes it
        // with its item.
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("favoriteRow"));
        setPlainToolTip(*row, favorite.path);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 3, 6, 3);
        layout->setSpacing(8);
        auto *icon = new ToneSymbol(isOnDrive(favorite.path) ? QStringLiteral("externaldrive.fill")
                                                             : QStringLiteral("folder.fill"),
                                    15, row);
        icon->setObjectName(QStringLiteral("favoriteIcon"));
        icon->setFixedWidth(20);
        layout->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        const QUuid id = favorite.id;
        QLineEdit *name = ListRows::plainField(row, folderName(favorite.path), QStringLiteral("Favorite name"));
        name->setObjectName(QStringLiteral("favoriteName"));
        // textEdited comes only from the user's typing. With textChanged, text that the code puts
        // into the field would go back to the store as a rename. The id is captured by value
        // because the loop variable is gone by then.
        connect(name, &QLineEdit::textEdited, this, [this, id](const QString &text) { m_store.rename(id, text); });
        texts->addWidget(name);
        auto *path = new QLabel(row);
        path->setObjectName(QStringLiteral("favoritePath"));
        path->setTextFormat(Qt::PlainText);
        path->setFont(TextStyles::caption());
        path->setForegroundRole(QPalette::PlaceholderText);
        // Cut in the middle at 330 pixels, so the start of the path and the folder at its end both
        // stay readable. The tooltip holds the whole path.
        path->setText(path->fontMetrics().elidedText(abbreviatedPath(favorite.path), Qt::ElideMiddle, 330));
        texts->addWidget(path);
        layout->addLayout(texts, 1);
        layout->addSpacing(8);
        auto *badge = new QLabel(QStringLiteral("Default"), row);
        badge->setObjectName(QStringLiteral("defaultBadge"));
        badge->setFont(TextStyles::caption(QFont::DemiBold));
        badge->setForegroundRole(QPalette::PlaceholderText);
        badge->setContentsMargins(6, 1, 6, 1);
        badge->setVisible(byDefault && byDefault->id == favorite.id);
        layout->addWidget(badge);
        row->setProperty(nameKey, QVariant::fromValue(name));
        m_list->setItemWidget(entry, row);
        // Has to follow setItemWidget(), because showConnection() finds the row through the list.
        // It draws the last known answer at once, so a rebuild doesn't make a known state
        // disappear until the next check.
        showConnection(favorite);
    }
    m_list->selectOnly(selected);
}

// Draws what m_connected says about the favorite's path. No entry gives a secondary icon and no
// label, true gives the accent icon, and false gives a secondary icon with "Not Connected". It may
// run any number of times: the label is added or removed only when the state calls for it.
void DestinationsSettingsView::showConnection(const FavoriteDestination &favorite)
{
    QWidget *widget = row(favorite.id);
    if (!widget)
        return;
    const auto known = m_connected.constFind(favorite.path);
    const bool connected = known != m_connected.constEnd() && *known;
    // Unknown yet: neither connected nor said to be missing.
    const bool missing = known != m_connected.constEnd() && !*known;
    if (auto *icon = widget->findChild<ToneSymbol *>(QStringLiteral("favoriteIcon")))
        icon->setTone(connected ? ToneSymbol::Tone::accent : ToneSymbol::Tone::secondary);
    auto *label = widget->findChild<QLabel *>(QStringLiteral("notConnected"));
    if (missing && !label) {
        auto *layout = static_cast<QHBoxLayout *>(widget->layout());
        label = new QLabel(QStringLiteral("Not Connected"), widget);
        label->setObjectName(QStringLiteral("notConnected"));
        label->setFont(TextStyles::caption());
        SettingsText::makeOrange(label);
        // Placed just before the badge, which stays the last thing in the row.
        layout->insertWidget(layout->indexOf(widget->findChild<QLabel *>(QStringLiteral("defaultBadge"))), label);
    } else if (!missing && label) {
        // Deleted at once, not later: the size hint below must no longer count the label, and the
        // next call must not find it by its name.
        delete label;
    }
    QListWidgetItem *entry = m_list->item(m_list->rowOf(favorite.id));
    if (!entry)
        return;
    // The item keeps its own size and doesn't follow its widget, so the size is set again once the
    // label has come or gone.
    entry->setSizeHint(widget->sizeHint());
    // The row's fields and labels are drawn over the list's item, and a screen reader reads the item: it carries what
    // the row shows, in plain words.
    QStringList heard{favorite.displayName(), abbreviatedPath(favorite.path)};
    const std::optional<FavoriteDestination> byDefault = m_store.defaultFavorite();
    if (byDefault && byDefault->id == favorite.id)
        heard << QStringLiteral("Default");
    if (missing)
        heard << QStringLiteral("Not Connected");
    entry->setData(Qt::AccessibleTextRole, heard.join(QStringLiteral(", ")));
    entry->setData(Qt::AccessibleDescriptionRole, favorite.path);
}

void DestinationsSettingsView::checkFolders()
{
    for (const FavoriteDestination &favorite : m_store.favorites())
        checkFolder(favorite.path);
}

void DestinationsSettingsView::checkFolder(const QString &path)
{
    // An answer on its way may have looked before the drive came: it is asked once more when it arrives.
    if (m_checking.contains(path)) {
        m_askAgain.insert(path);
        return;
    }
    // From here to the answer the path counts as being checked, which allows one running check per
    // path. The work captures only a copy of the path and doesn't touch the pane; the sets, the
    // hash and the rows are changed in the answer.
    m_checking.insert(path);
    m_checks.run(this, [path] { return DestinationStore::directoryExists(path); }, [this, path](bool exists) {
        m_checking.remove(path);
        m_connected.insert(path, exists);
        // The favorites are read anew, since one may have been removed or given another folder in
        // the meantime. The answer is for the path, so each favorite that has this path now is
        // redrawn.
        for (const FavoriteDestination &favorite : m_store.favorites()) {
            if (favorite.path == path)
                showConnection(favorite);
        }
        // remove() tells whether the path was marked and clears the mark in one step: three
        // requests during one check lead to one repeat. The path must have left m_checking by now,
        // or checkFolder() would only set the mark again.
        if (m_askAgain.remove(path))
            checkFolder(path);
    });
}

// Brings the whole pane in line with the store, and can be called for any change. Rebuilding comes
// first, since the steps after it need a row for each favorite.
void DestinationsSettingsView::refresh()
{
    QList<QUuid> ids;
    for (const FavoriteDestination &favorite : m_store.favorites())
        ids.append(favorite.id);
    // The comparison includes the order: A, B against B, A rebuilds, while a new name or path
    // leaves the ids equal. This keeps the name field alive while each typed letter goes to the
    // store and may come back here as a change.
    if (ids != m_list->ids())
        rebuildRows();
    const std::optional<FavoriteDestination> byDefault = m_store.defaultFavorite();
    for (const FavoriteDestination &favorite : m_store.favorites()) {
        // Used without a null check, as is the name field: the step above has just made the rows
        // match the store's favorites.
        QWidget *widget = row(favorite.id);
        ListRows::show(nameField(favorite.id), favorite.name);
        if (auto *badge = widget->findChild<QLabel *>(QStringLiteral("defaultBadge")))
            badge->setVisible(byDefault && byDefault->id == favorite.id);
        setPlainToolTip(*widget, favorite.path);
        if (auto *path = widget->findChild<QLabel *>(QStringLiteral("favoritePath")))
            path->setText(path->fontMetrics().elidedText(abbreviatedPath(favorite.path), Qt::ElideMiddle, 330));
        // A favorite without a name shows its folder's name in grey, so this follows the path when
        // it changes.
        nameField(favorite.id)->setPlaceholderText(folderName(favorite.path));
        showConnection(favorite);
    }
    // Every change of the favorites asks again: a folder chosen with Change Folder… shows as connected as soon as
    // the check answers, not at the next mount.
    checkFolders();
    m_body->setCurrentWidget(ids.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
    updateButtons();
    const QString error = m_store.lastError();
    // The error takes the place of the footer: one of the two is visible, never both.
    SettingsText::warningLabel(m_error)->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_footer->setVisible(error.isEmpty());
}

// Remove takes any selection, Change Folder needs exactly one row, and Make Default needs one row
// that isn't the default already. With no default set, any single row can become it.
void DestinationsSettingsView::updateButtons()
{
    const std::optional<QUuid> single = singleSelection();
    const std::optional<FavoriteDestination> byDefault = m_store.defaultFavorite();
    m_remove->setEnabled(!m_list->selectedIds().empty());
    m_change->setEnabled(single.has_value());
    m_makeDefault->setEnabled(single && !(byDefault && byDefault->id == *single));
}

void DestinationsSettingsView::addFavorite()
{
    // The dialog starts at the current destination. Cancelling it leaves the store and the
    // selection as they were.
    const std::optional<QString> chosen =
        m_chooseFolder(m_settings.destinationPath(),
                       QStringLiteral("Choose a folder to add to your favorite destinations."));
    if (!chosen)
        return;
    const FavoriteDestination favorite = m_store.add(*chosen);
    m_list->selectOnly({favorite.id});
    // The new row can be focused only once refresh() has built it; without a row the field is null
    // and the focus stays put. All of the name is selected, so typing replaces it.
    if (QLineEdit *name = nameField(favorite.id)) {
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    }
}

void DestinationsSettingsView::changeFolder(const QUuid &id)
{
    const std::optional<FavoriteDestination> favorite = m_store.favorite(id);
    // The id may belong to a favorite that has been removed since the caller got it.
    if (!favorite)
        return;
    const std::optional<QString> chosen = m_chooseFolder(
        favorite->path, QStringLiteral("Choose the new folder for “") + favorite->displayName() + QStringLiteral("”."));
    if (!chosen)
        return;
    // Decided before the favorite changes: afterwards its path no longer matches the destination.
    const std::optional<FavoriteDestination> inUse = m_store.favoriteForPath(m_settings.destinationPath());
    const bool wasInUse = inUse && inUse->id == id;
    m_store.setPath(id, *chosen);
    if (wasInUse) {
        // Read from the store again, because the copy taken at the top still has the old folder.
        if (const std::optional<FavoriteDestination> moved = m_store.favorite(id))
            m_destination.useFavorite(*moved);
    }
}

void DestinationsSettingsView::removeSelected()
{
    // The ids are read before the store changes. The empty selection afterwards keeps a second
    // press of Remove from hitting another row.
    m_store.remove(m_list->selectedIds());
    m_list->selectOnly({});
    updateButtons();
}

// Removes one favorite and leaves the rest of the selection alone, as the row menu may be opened
// on a row outside it. With A and B selected, removing C keeps both, and removing A keeps B.
void DestinationsSettingsView::remove(const QUuid &id)
{
    std::set<QUuid> keep = m_list->selectedIds();
    keep.erase(id);
    m_store.remove({id});
    m_list->selectOnly(keep);
    updateButtons();
}

// The actions hold the id and not the row number, so they still mean the same favorite if the
// order changes while the menu is open. Whether Make Default is enabled is decided once, when the
// menu is built.
QMenu *DestinationsSettingsView::rowMenu(const QUuid &id, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Heard by the favourite it acts on.
    if (const std::optional<FavoriteDestination> favorite = m_store.favorite(id))
        menu->setAccessibleName(favorite->displayName());
    menu->addAction(QStringLiteral("Change Folder…"), this, [this, id] { changeFolder(id); });
    QAction *makeDefault = menu->addAction(QStringLiteral("Make Default"), this, [this, id] { m_store.setDefault(id); });
    const std::optional<FavoriteDestination> byDefault = m_store.defaultFavorite();
    makeDefault->setEnabled(!(byDefault && byDefault->id == id));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Remove"), this, [this, id] { remove(id); });
    return menu;
}
