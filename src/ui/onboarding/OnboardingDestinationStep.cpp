/*
 * Lets the user choose the destination folder and a few options, with the store's draft as the
 * single source of what is shown. Drive rows, the folder chooser and the checkboxes each write a
 * changed copy of the draft to the store; its draftChanged signal then runs refresh(), which
 * brings the widgets in line. Rows are rebuilt only when a new list of drives arrives, and
 * refresh() has to follow because new rows start unselected.
 */
#include "ui/onboarding/OnboardingDestinationStep.h"

#include "app/onboarding/OnboardingApplier.h"
#include "app/onboarding/OnboardingStore.h"
#include "ui/onboarding/OnboardingCard.h"
#include "ui/onboarding/OnboardingChip.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/theme/Symbol.h"
#include "ui/onboarding/OnboardingTemplateStep.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// One offered drive: icon, name and kind, a usage bar, the free space and a selection mark. Clicking it puts the
// drive's suggested folder into the draft.
class DriveRow : public QAbstractButton
{
public:
    DriveRow(const OnboardingDrive &drive, const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QAbstractButton(parent), m_drive(drive), m_metrics(metrics), m_dark(dark)
    {
        // The selection is not the button's checked state. It follows the draft through
        // setSelected(), so a click shows only once the store has taken the new folder.
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(drive.name);
        // The row is 66 units high. What paintEvent() stacks from the top ends at 8 + 17 + 4 + 5 +
        // 4 + 15 = 53, so a taller line there must still fit.
        setFixedHeight(metrics.ipx(8 + 8 + 50));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        // The selection is otherwise only painted, so this is how a screen reader learns of it.
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        update();
    }
    bool isSelected() const { return m_selected; }
    const OnboardingDrive &drive() const { return m_drive; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const OnboardingMetrics &m = m_metrics;
        const QColor accent = OnboardingPalette::accent();
        const QColor hint = OnboardingPalette{m_dark}.faint();
        // Half a pixel in on each side, so the one-pixel outline of a selected row is not cut at
        // the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_selected) {
            painter.setPen(QPen(OnboardingPalette::accent(0.55), 1));
            painter.setBrush(OnboardingPalette::accent(0.16));
            painter.drawRoundedRect(r, m.px(8), m.px(8));
        }
        qreal x = m.px(10);
        // The icon's tile is centred in the height: (66 - 34) / 2 leaves 16 units above and below.
        const QRectF tile(x, (height() - m.px(34)) / 2, m.px(34), m.px(34));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dark ? OnboardingPalette::white(0.08) : OnboardingPalette::black(0.06));
        painter.drawRoundedRect(tile, m.px(8), m.px(8));
        Symbol::paint(painter, tile,
                                m_drive.isInternal ? QStringLiteral("internaldrive") : QStringLiteral("externaldrive"),
                                m_selected ? accent : OnboardingPalette{m_dark}.secondaryText(), m.px(16));
        x += m.px(34 + 12);
        const qreal markSize = m.px(17);
        // The text column ends 12 units before the selection mark. In a row 400 units wide it runs
        // from 10 + 34 + 12 = 56 to 400 - 10 - 17 - 12 = 361.
        const qreal right = width() - m.px(10) - markSize - m.px(12);
        const qreal top = m.px(8);
        // Name and kind.
        const QFont nameFont = m.font(13, QFont::DemiBold);
        const QFontMetricsF nameMetrics(nameFont);
        // The name gets at most 70 percent of the column, so that a long one leaves room for the
        // kind after it: 213 of 305 units in a row 400 wide.
        const QString name = nameMetrics.elidedText(m_drive.name, Qt::ElideMiddle, (right - x) * 0.7);
        painter.setFont(nameFont);
        painter.setPen(OnboardingPalette{m_dark}.primaryText());
        const qreal line = m.px(17);
        painter.drawText(QRectF(x, top, right - x, line), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter.setFont(m.font(12));
        painter.setPen(hint);
        // Starts behind the name as drawn, so it is the width of the elided text that counts and
        // not that of the full name.
        painter.drawText(QRectF(x + nameMetrics.horizontalAdvance(name) + m.px(4), top, right - x, line),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("· ") + m_drive.kind);
        // Usage bar.
        const QRectF bar(x, top + line + m.px(4), right - x, m.px(5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dark ? OnboardingPalette::white(0.10) : OnboardingPalette::black(0.08));
        painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
        const qreal used = m_drive.usedFraction();
        if (used > 0) {
            painter.setBrush(m_selected ? accent
                                        : (m_dark ? OnboardingPalette::white(0.45) : OnboardingPalette::black(0.30)));
            // The filled part is a share of the bar's width: 0.4 of 305 units gives 122. It is
            // drawn over the track with the same rounding.
            painter.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * used, bar.height()),
                                    bar.height() / 2, bar.height() / 2);
        }
        painter.setFont(m.font(11));
        painter.setPen(hint);
        painter.drawText(QRectF(x, bar.bottom() + m.px(4), right - x, m.px(15)), Qt::AlignLeft | Qt::AlignVCenter,
                         m_drive.spaceText());
        // The mark looks like a radio button, as one folder is chosen and at most its drive is
        // meant. It is only painted; the whole row takes the click.
        Symbol::paint(
            painter, QRectF(width() - m.px(10) - markSize, (height() - markSize) / 2, markSize, markSize),
            m_selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
            m_selected ? accent : (m_dark ? OnboardingPalette::white(0.25) : OnboardingPalette::black(0.26)),
            m.px(17));
        // The keyboard's place, as the wizard's other controls show it: a ring in the accent just inside the edge.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            painter.setPen(QPen(accent, m.px(2)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(m.px(1), m.px(1), -m.px(1), -m.px(1)), m.px(8), m.px(8));
        }
    }
    // The focus ring is part of paintEvent(), so a change of focus has to ask for a repaint.
    void focusInEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusOutEvent(event);
        update();
    }

private:
    OnboardingDrive m_drive;
    OnboardingMetrics m_metrics;
    bool m_dark;
    bool m_selected = false;
};

// The chosen folder on one line, its middle elided when it does not fit.
class FolderField : public QWidget
{
public:
    FolderField(const OnboardingMetrics &metrics, bool dark, QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_dark(dark)
    {
        setFixedHeight(metrics.ipx(30));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // No value shows the placeholder text. The accessible name carries the full path even where
    // the painted one is elided.
    void setPath(const std::optional<QString> &path)
    {
        m_path = path;
        setAccessibleName(text());
        update();
    }
    QString text() const { return m_path.value_or(QStringLiteral("No folder chosen")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const OnboardingMetrics &m = m_metrics;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(m_dark ? OnboardingPalette::white(0.10) : OnboardingPalette::black(0.10), 1));
        painter.setBrush(m_dark ? OnboardingPalette::black(0.22) : OnboardingPalette::black(0.035));
        painter.drawRoundedRect(r, m.px(7), m.px(7));
        const OnboardingPalette palette{m_dark};
        const qreal icon = m.px(15);
        Symbol::paint(painter, QRectF(m.px(10), (height() - icon) / 2, icon, icon),
                                QStringLiteral("folder.fill"), palette.secondaryText(), icon);
        const qreal x = m.px(10) + icon + m.px(8);
        const QFont font = m.font(12.5, QFont::Normal, true);
        painter.setFont(font);
        // The placeholder is drawn paler than a real path, so it does not pass for a folder's
        // name.
        painter.setPen(m_path ? palette.primaryText() : palette.secondaryText());
        // The text starts at 10 + 15 + 8 = 33 units and stops 10 before the right edge, which
        // leaves 257 in a field 300 wide. The middle is elided, so the start of the path and the
        // folder's own name stay readable.
        const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideMiddle, width() - x - m.px(10));
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    OnboardingMetrics m_metrics;
    bool m_dark;
    std::optional<QString> m_path;
};

// Adds a checkbox and, below it, a line of explanation to `into`, and returns the box for the
// caller to connect. Both belong to `parent`. The explanation is a separate label, so clicking it
// does not toggle the box.
QCheckBox *checkbox(const QString &title, const QString &detail, const OnboardingMetrics &m, bool dark,
                    QVBoxLayout *into, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    box->setFont(m.font(13));
    into->addWidget(box);
    auto *line = new OnboardingLabel(detail, m.font(11.5), OnboardingPalette{dark}.faint(), parent);
    // Indented to stand under the title rather than under the box.
    line->setContentsMargins(m.ipx(24), 0, 0, 0);
    into->addWidget(line);
    return box;
}

} // namespace

QString OnboardingDestinationStep::chooserMessage()
{
    return QStringLiteral("Choose the folder Orvel should copy your media into.");
}

// Builds the left card with drives and folder and the right column with the options, then connects
// and fills them. The page works on the caller's store, which must outlive it. The drives may
// still have no value here, in which case the list says that it is looking until setDrives() is
// called.
OnboardingDestinationStep::OnboardingDestinationStep(OnboardingStore &store,
                                                     const std::optional<QList<OnboardingDrive>> &drives,
                                                     const DestinationStore &destinations, FolderChooser chooser,
                                                     const OnboardingMetrics &metrics, bool dark, QWidget *parent)
    : OnboardingPage(metrics, dark, parent), m_store(store), m_drives(drives), m_destinations(destinations),
      m_chooser(std::move(chooser))
{
    setObjectName(QStringLiteral("destinationStep"));
    const OnboardingMetrics &m = metrics;
    const OnboardingPalette palette{dark};
    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(m.ipx(16));

    auto *left = new OnboardingCard(m, dark, 14, 10, this);
    auto *header = new QHBoxLayout;
    header->addWidget(new OnboardingLabel(QStringLiteral("Destination"), cardTitleFont(m), palette.primaryText()));
    header->addStretch(1);
    header->addWidget(new OnboardingChip(QStringLiteral("Required"), false, m, dark));
    left->content()->addLayout(header);
    // Stays empty here; rebuildDrives() fills it with rows or a line of text.
    m_driveList = new QVBoxLayout;
    m_driveList->setSpacing(m.ipx(6));
    left->content()->addLayout(m_driveList);
    auto *folderLabel = new OnboardingLabel(QStringLiteral("Folder"), m.font(12, QFont::DemiBold),
                                            palette.secondaryText());
    folderLabel->setContentsMargins(0, m.ipx(6), 0, 0);
    left->content()->addWidget(folderLabel);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(m.ipx(8));
    m_folderField = new FolderField(m, dark, left);
    m_folderField->setObjectName(QStringLiteral("folderField"));
    folderRow->addWidget(m_folderField, 1);
    auto *chooseButton = new QPushButton(QStringLiteral("Choose…"), left);
    chooseButton->setObjectName(QStringLiteral("chooseFolder"));
    chooseButton->setFont(m.font(13));
    chooseButton->setMinimumHeight(m.ipx(30));
    chooseButton->setAutoDefault(false);
    // Return on it chooses, as Space does, rather than going on to the next step.
    chooseButton->installEventFilter(this);
    m_chooseButton = chooseButton;
    connect(chooseButton, &QPushButton::clicked, this, &OnboardingDestinationStep::choose);
    folderRow->addWidget(chooseButton);
    left->content()->addLayout(folderRow);
    // Aligned to the top, so the card keeps its own height when the right column is taller.
    page->addWidget(left, 1, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    right->setSpacing(m.ipx(12));
    auto *favorite = new OnboardingCard(m, dark, 14, 6, this);
    auto *favoriteTitle = new QHBoxLayout;
    favoriteTitle->setSpacing(m.ipx(8));
    auto *star = new OnboardingLabel(QStringLiteral("star"), m.font(13), palette.primaryText());
    QFont starFont(QStringLiteral("Material Icons"));
    starFont.setPixelSize(m.ipx(15));
    star->setFont(starFont);
    star->setColor(OnboardingPalette::readable(OnboardingPalette::hex(0xFFCC00), palette.background()));
    // The font draws the symbol from its name: a screen reader would read "star".
    star->setAccessibleName(QStringLiteral("Favorite"));
    favoriteTitle->addWidget(star);
    favoriteTitle->addWidget(
        new OnboardingLabel(QStringLiteral("Saved as a favorite"), cardTitleFont(m), palette.primaryText()));
    favoriteTitle->addStretch(1);
    favorite->content()->addLayout(favoriteTitle);
    auto *joins = new OnboardingLabel(QStringLiteral("This folder joins your favorite destinations (Settings ▸ "
                                                     "Destinations), so you can switch to it in one click."),
                                      m.font(12), palette.secondaryText());
    joins->setWordWrap(true);
    favorite->content()->addWidget(joins);
    // This box and the note below it share one place: refresh() shows one of the two, depending on
    // whether there is a default to choose.
    m_makeDefault = new QCheckBox(QStringLiteral("Make it my default destination"), favorite);
    m_makeDefault->setObjectName(QStringLiteral("makeDefault"));
    m_makeDefault->setFont(m.font(13));
    favorite->content()->addWidget(m_makeDefault);
    m_defaultNote = new OnboardingLabel(QStringLiteral("As your first favorite, it’s also your default destination. "
                                                       "Add more and pick another default in Settings ▸ Destinations."),
                                        m.font(12), palette.secondaryText(), favorite);
    m_defaultNote->setWordWrap(true);
    favorite->content()->addWidget(m_defaultNote);
    right->addWidget(favorite);

    auto *after = new OnboardingCard(m, dark, 14, 8, this);
    after->content()->addWidget(
        new OnboardingLabel(QStringLiteral("When copying finishes"), cardTitleFont(m), palette.primaryText()));
    m_eject = checkbox(QStringLiteral("Eject the card once verified"),
                       QStringLiteral("Only after every file’s checksum matches."), m, dark, after->content(), after);
    m_sound = checkbox(QStringLiteral("Play a sound"), QStringLiteral("A short chime when the offload is done."), m,
                       dark, after->content(), after);
    right->addWidget(after);
    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(m.ipx(6));
    // The icon font draws the symbol from its name, as with the star above, which is why the label
    // gets a font and an accessible name of its own.
    auto *info = new OnboardingLabel(Symbol::materialName(QStringLiteral("info.circle")), m.font(12.5),
                                     palette.faint());
    QFont infoFont(QStringLiteral("Material Icons"));
    infoFont.setPixelSize(m.ipx(14));
    info->setFont(infoFont);
    info->setAccessibleName(QStringLiteral("Note"));
    hintRow->addWidget(info);
    hintRow->addWidget(new OnboardingLabel(QStringLiteral("Low on space? Orvel checks before it copies a byte."),
                                           m.font(12.5), palette.faint()));
    hintRow->addStretch(1);
    right->addLayout(hintRow);
    right->addStretch(1);
    page->addLayout(right, 1);

    // Each checkbox changes its one field in a fresh copy of the draft, so whatever else the draft
    // holds by then is kept.
    connect(m_makeDefault, &QCheckBox::toggled, this, [this](bool on) {
        OnboardingDraft draft = m_store.draft();
        draft.makeDefaultDestination = on;
        m_store.setDraft(draft);
    });
    connect(m_eject, &QCheckBox::toggled, this, [this](bool on) {
        OnboardingDraft draft = m_store.draft();
        draft.ejectAfterOffload = on;
        m_store.setDraft(draft);
    });
    connect(m_sound, &QCheckBox::toggled, this, [this](bool on) {
        OnboardingDraft draft = m_store.draft();
        draft.playSuccessSound = on;
        m_store.setDraft(draft);
    });
    connect(&m_store, &OnboardingStore::draftChanged, this, &OnboardingDestinationStep::refresh);
    // The rows must exist before refresh() can mark and hide them, and refresh() also needs the
    // folder field and the checkboxes made above.
    rebuildDrives();
    refresh();
}

// Handles Return and Enter on the Choose button in two steps. Qt first offers the key as a
// ShortcutOverride, and accepting that turns it into an ordinary key press instead of a shortcut;
// the KeyPress that follows then clicks the button. Everything else goes to the base class or on
// to the button.
bool OnboardingDestinationStep::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_chooseButton || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return OnboardingPage::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Other keys, Space among them, reach the button untouched.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Taking the override keeps the wizard's Return from going on; the press then reaches the button.
    key->accept();
    // Repeats from a held key are swallowed without a click, so holding Return does not open the
    // chooser again and again.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        m_chooseButton->click();
    return true;
}

// Once this has been called, an empty list means that no drives were found and no longer that the
// search is still running.
void OnboardingDestinationStep::setDrives(const QList<OnboardingDrive> &drives)
{
    m_drives = drives;
    rebuildDrives();
    refresh();
}

// Collects the rows from the layout itself, so there is no second list to keep in step. The cast
// passes over the line of text that can stand there, and it asks for QAbstractButton because
// DriveRow has no meta-object of its own.
QList<QAbstractButton *> OnboardingDestinationStep::driveRows() const
{
    QList<QAbstractButton *> rows;
    for (int i = 0; i < m_driveList->count(); ++i)
        if (auto *row = qobject_cast<QAbstractButton *>(m_driveList->itemAt(i)->widget()))
            rows.append(row);
    return rows;
}

QString OnboardingDestinationStep::folderText() const
{
    // The cast holds because the constructor puts nothing but a FolderField into this member.
    return static_cast<FolderField *>(m_folderField)->text();
}

void OnboardingDestinationStep::choose()
{
    // Without a chooser the button does nothing.
    if (!m_chooser)
        return;
    // The chooser gets the current folder; no value in return means nothing was chosen, and the
    // draft stays as it is.
    const std::optional<QString> chosen = m_chooser(m_store.draft().destinationPath, chooserMessage());
    if (!chosen)
        return;
    // The draft is read again after the chooser returns, so a change made while it was open is not
    // overwritten.
    OnboardingDraft draft = m_store.draft();
    draft.destinationPath = *chosen;
    m_store.setDraft(draft);
}

void OnboardingDestinationStep::rebuildDrives()
{
    // takeAt() hands over the layout item but does not delete the widget in it, so both are
    // deleted here. It returns null on an empty layout, which ends the loop.
    while (QLayoutItem *item = m_driveList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const OnboardingPalette palette{isDark()};
    // Tells three cases apart: no list yet, a list in which no drive is offered, and one with at
    // least one offered drive. The first two get a line of text, each its own.
    const bool offers = m_drives && std::any_of(m_drives->begin(), m_drives->end(),
                                                [](const OnboardingDrive &drive) { return drive.offered; });
    if (!offers) {
        const QString text = m_drives ? QStringLiteral("No drives found. Choose a folder below.")
                                      : QStringLiteral("Looking for drives…");
        m_driveList->addWidget(new OnboardingLabel(text, metrics().font(12), palette.secondaryText(), this));
    }
    // Drives that are not offered get a row as well, which refresh() hides or shows as the chosen
    // folder changes, without a rebuild.
    for (const OnboardingDrive &drive : m_drives.value_or(QList<OnboardingDrive>())) {
        auto *row = new DriveRow(drive, metrics(), isDark(), this);
        // The path is copied into the handler, so it does not depend on the list of drives.
        // Setting the draft leads to refresh(), which leaves the rows in place, so the clicked row
        // outlives its own click.
        connect(row, &QAbstractButton::clicked, this, [this, path = drive.suggestedPath] {
            OnboardingDraft draft = m_store.draft();
            draft.destinationPath = path;
            m_store.setDraft(draft);
        });
        m_driveList->addWidget(row);
    }
}

// Brings every widget in line with the draft. It runs after each change of the draft, including
// those made by this page, and must not change the draft itself.
void OnboardingDestinationStep::refresh()
{
    const OnboardingDraft &draft = m_store.draft();
    for (QAbstractButton *button : driveRows()) {
        auto *row = static_cast<DriveRow *>(button);
        // Selection is worked out from the folder and not from the last click, so a folder picked
        // in the chooser also marks the drive it lies on.
        const bool selected = row->drive().holds(draft.destinationPath);
        row->setSelected(selected);
        // A drive that is not suggested shows while the chosen folder lies on it.
        row->setHidden(!row->drive().offered && !selected);
    }
    static_cast<FolderField *>(m_folderField)->setPath(draft.destinationPath);
    // The result decides between checkbox and note, so exactly one of them is visible. It is asked
    // anew each time because it depends on the chosen folder.
    const bool choice = OnboardingApplier::canChooseDefault(draft.destinationPath, m_destinations);
    m_makeDefault->setVisible(choice);
    m_defaultNote->setVisible(!choice);
    // Without the blockers, setChecked() would emit toggled, whose handler writes the draft and
    // calls refresh() again while `draft` still refers to the store's copy. They end with this
    // method, so the user's own clicks are heard as before.
    const QSignalBlocker a(m_makeDefault), b(m_eject), c(m_sound);
    m_makeDefault->setChecked(draft.makeDefaultDestination);
    m_eject->setChecked(draft.ejectAfterOffload);
    m_sound->setChecked(draft.playSuccessSound);
}
