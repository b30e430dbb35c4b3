/*
 * Shows the camera store as an editable list, with an empty page, add and remove buttons and a
 * line for the store's last error. Edits, moves, additions and removals go to the store, whose
 * change signals lead back to refresh(). That method rebuilds the rows only when the ids or their
 * order differ, and otherwise updates the existing fields. This split keeps a field alive, with
 * its focus and cursor, while someone types in it.
 */
#include "ui/settings/CamerasSettingsView.h"

#include "stores/CameraStore.h"
#include "ui/settings/ListRows.h"
#include "ui/settings/SettingsText.h"
#include "ui/settings/StoreList.h"
#include "ui/theme/TextStyles.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Property names under which rebuildRows() stores each row's two fields and nameField() and
// codeField() find them again.
constexpr char nameKey[] = "nameField";
constexpr char codeKey[] = "codeField";

} // namespace

// The store is kept by reference and must outlive the pane's use of it. The closing refresh()
// creates the first rows and picks the page to show.
CamerasSettingsView::CamerasSettingsView(CameraStore &cameras, QWidget *parent)
    : QWidget(parent), m_cameras(cameras)
{
    setObjectName(QStringLiteral("camerasPane"));
    setFixedSize(560, 440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(ListRows::title(this, QStringLiteral("Cameras"),
                                      QStringLiteral("Pick one in the Media stage for each card. The short code (or "
                                                     "the name) fills the {camera} token.")));

    auto *box = new ListBox(this);
    auto *header = new QWidget(box);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 6, 10, 6);
    headerRow->setSpacing(8);
    // Leaves room for the column of camera icons at the start of the rows.
    headerRow->addSpacing(30);
    // A width of 0 marks the column that takes the remaining space. The 110 must equal the fixed
    // width of the code field in rebuildRows(), or heading and fields no longer line up.
    for (const auto &[text, width] : {std::pair{QStringLiteral("Name"), 0}, std::pair{QStringLiteral("Short Code"), 110}}) {
        auto *label = new QLabel(text, header);
        label->setFont(TextStyles::caption(QFont::DemiBold));
        label->setForegroundRole(QPalette::PlaceholderText);
        if (width > 0)
            label->setFixedWidth(width);
        headerRow->addWidget(label, width > 0 ? 0 : 1);
    }
    box->setHeader(header);

    m_body = new QStackedWidget(box);
    m_list = new StoreList(m_body);
    m_list->setObjectName(QStringLiteral("cameraList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAlternatingRowColors(true);
    // Only the store is asked to move the cameras; the list follows when refresh() finds the ids
    // in a new order.
    m_list->moveRows = [this](const std::set<qsizetype> &offsets, qsizetype destination) {
        m_cameras.move(offsets, destination);
    };
    m_empty = ListRows::emptyState(m_body, QStringLiteral("camera"), QStringLiteral("No Cameras"),
                                   QStringLiteral("Click + to add the cameras you shoot with."));
    // The list and the empty page share one place, and refresh() chooses between them by whether
    // the store has cameras.
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    box->setList(m_body);

    m_add = box->addSymbolButton(QStringLiteral("plus"), QStringLiteral("Add a camera"), QStringLiteral("Add camera"));
    m_add->setObjectName(QStringLiteral("addCamera"));
    m_remove = box->addSymbolButton(QStringLiteral("minus"), QStringLiteral("Remove the selected camera"),
                                    QStringLiteral("Remove camera"));
    m_remove->setObjectName(QStringLiteral("removeCamera"));
    box->addStretch();
    layout->addWidget(box, 1);

    m_footer = SettingsText::caption(QStringLiteral("Orvel remembers the camera you pick for each card and selects it "
                                                    "the next time that card is inserted."),
                                     this);
    m_footer->setObjectName(QStringLiteral("footer"));
    layout->addWidget(m_footer);
    m_error = SettingsText::warning(QString(), QStringLiteral("storeError"), this);
    layout->addWidget(m_error);

    connect(m_add, &QToolButton::clicked, this, &CamerasSettingsView::addCamera);
    connect(m_remove, &QToolButton::clicked, this, &CamerasSettingsView::removeSelected);
    connect(m_list, &StoreList::deleteRequested, this, &CamerasSettingsView::removeSelected);
    // The remove button follows the selection here, and refresh() sets it again after the rows may
    // have changed.
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_list->selectedIds().empty()); });
    connect(&m_cameras, &CameraStore::camerasChanged, this, &CamerasSettingsView::refresh);
    connect(&m_cameras, &CameraStore::lastErrorChanged, this, &CamerasSettingsView::refresh);
    refresh();
}

// Returns null when the list has no row for the id. The pointer belongs to the row, so look it up
// again after a rebuild instead of keeping it.
QLineEdit *CamerasSettingsView::nameField(const QUuid &id) const
{
    const int row = m_list->rowOf(id);
    return row < 0 ? nullptr : m_list->itemWidget(m_list->item(row))->property(nameKey).value<QLineEdit *>();
}

QLineEdit *CamerasSettingsView::codeField(const QUuid &id) const
{
    const int row = m_list->rowOf(id);
    return row < 0 ? nullptr : m_list->itemWidget(m_list->item(row))->property(codeKey).value<QLineEdit *>();
}

// Replaces all rows, destroying the old fields, so it must not run for a mere change of text. The
// selection is read before clear(), which would lose it, and is put back by id at the end.
void CamerasSettingsView::rebuildRows()
{
    const std::set<QUuid> selected = m_list->selectedIds();
    m_list->clear();
    for (const Camera &camera : m_cameras.cameras()) {
        // Passing the list to the constructor appends the item, so the rows take the store's
        // order.
        auto *entry = new QListWidgetItem(m_list);
        // The id ties the item to its camera, independent of its row number.
        entry->setData(Qt::UserRole, camera.id);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(8);
        auto *icon = new ToneSymbol(QStringLiteral("camera.fill"), 14, row);
        icon->setTone(ToneSymbol::Tone::accent);
        icon->setFixedWidth(20);
        layout->addWidget(icon);
        const QUuid id = camera.id;
        QLineEdit *name = ListRows::plainField(row, QStringLiteral("Camera name"), QStringLiteral("Camera name"));
        name->setObjectName(QStringLiteral("cameraName"));
        layout->addWidget(name, 1);
        QLineEdit *code = ListRows::plainField(row, QStringLiteral("Optional"), QStringLiteral("Short code"));
        code->setObjectName(QStringLiteral("cameraCode"));
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's fixed font comes with its own size; this gives the code the same pixel size
        // as body text.
        mono.setPixelSize(TextStyles::body().pixelSize());
        code->setFont(mono);
        code->setFixedWidth(110);
        layout->addWidget(code);
        row->setProperty(nameKey, QVariant::fromValue(name));
        row->setProperty(codeKey, QVariant::fromValue(code));
        // textEdited is sent for the user's typing but not for setText(), so text filled in by
        // code is not written back to the store. The id is captured by value because the loop's
        // camera reference does not last.
        connect(name, &QLineEdit::textEdited, this, [this, id](const QString &text) { m_cameras.rename(id, text); });
        connect(code, &QLineEdit::textEdited, this, [this, id](const QString &text) { m_cameras.setCode(id, text); });
        // The item has no text to measure and does not take its height from the widget laid over
        // it, so the height is passed on here.
        entry->setSizeHint(row->sizeHint());
        m_list->setItemWidget(entry, row);
    }
    m_list->selectOnly(selected);
}

// Handles both store signals. Rows must match the store before the loop below, which looks up each
// camera's row and uses the item unchecked.
void CamerasSettingsView::refresh()
{
    QList<QUuid> ids;
    for (const Camera &camera : m_cameras.cameras())
        ids.append(camera.id);
    // Order counts in this comparison: ids A, B against B, A cause a rebuild, while renaming A
    // leaves the lists equal and the fields in place.
    if (ids != m_list->ids())
        rebuildRows();
    // Fields show the store; the field being typed in already holds what it wrote and is left alone.
    for (const Camera &camera : m_cameras.cameras()) {
        ListRows::show(nameField(camera.id), camera.name);
        ListRows::show(codeField(camera.id), camera.code);
        // The fields are drawn over the list's item, and a screen reader reads the item: it carries what they show.
        const QString name = camera.name.isEmpty() ? QStringLiteral("Camera with no name") : camera.name;
        // A camera named "Field" with the code "F1" reads as "Field, short code F1"; without a
        // code it is just the name.
        m_list->item(m_list->rowOf(camera.id))
            ->setData(Qt::AccessibleTextRole,
                      camera.code.isEmpty() ? name : name + QStringLiteral(", short code ") + camera.code);
    }
    m_body->setCurrentWidget(ids.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
    m_remove->setEnabled(!m_list->selectedIds().empty());
    // The error line and the footer take turns: one is visible exactly when the other is hidden.
    const QString error = m_cameras.lastError();
    SettingsText::warningLabel(m_error)->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_footer->setVisible(error.isEmpty());
}

// Relies on the store's change signal having built the new row by the time add() returns. The name
// is then selected whole, so typing replaces the placeholder name.
void CamerasSettingsView::addCamera()
{
    const Camera camera = m_cameras.add(QStringLiteral("New Camera"), QString());
    m_list->selectOnly({camera.id});
    if (QLineEdit *name = nameField(camera.id)) {
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    }
}

void CamerasSettingsView::removeSelected()
{
    // The ids are copied first, because removing cameras triggers refresh(), which can rebuild the
    // list and alter its selection.
    const std::set<QUuid> selected = m_list->selectedIds();
    m_cameras.remove(selected);
    m_list->selectOnly({});
    m_remove->setEnabled(false);
}
