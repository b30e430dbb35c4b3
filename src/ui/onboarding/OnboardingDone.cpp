/*
 * Lays out the wizard's closing page and keeps it in step with the program's live state. The
 * constructor builds the widgets once, with most changing text left blank, and ends in refresh(),
 * which fills them from the store, the settings and the volume watcher. Their change signals lead
 * back to refresh(), so no handler patches a single widget by itself. The right column shows one
 * of two panels, chosen by whether offeredCard() has a card; pickCard() settles the choice when
 * several are in. The page is left through m_finish, called with an OnboardingExit that says where
 * to go next.
 */
#include "ui/onboarding/OnboardingDone.h"

#include "app/onboarding/OnboardingStore.h"
#include "stores/AppSettings.h"
#include "ui/onboarding/CardChoiceList.h"
#include "ui/onboarding/Keycap.h"
#include "ui/onboarding/OnboardingChip.h"
#include "ui/onboarding/OnboardingLabel.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/theme/Symbol.h"
#include "ui/onboarding/OrvelArt.h"
#include "ui/theme/PlainToolTip.h"
#include "volumes/VolumeWatcher.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>

#include <cmath>

namespace {

using P = OnboardingPalette;

// A rounded panel with a fill, a border (solid or dashed) and nothing else; its children are laid out on it.
class Panel : public QWidget
{
public:
    // The border width is kept unscaled here and turned into pixels at paint time, because the
    // dash pattern needs the unscaled number too.
    Panel(const OnboardingMetrics &metrics, QColor fill, QColor border, qreal borderWidth, bool dashed,
          QWidget *parent)
        : QWidget(parent), m_metrics(metrics), m_fill(fill), m_border(border), m_width(borderWidth), m_dashed(dashed)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = m_metrics.px(14);
        const qreal w = m_metrics.px(m_width);
        QPen pen(m_border, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt counts dash lengths in pen widths, so they are divided by the width. A border of 1.5
        // gives dashes of 4 and gaps of about 3.33 pen widths, which is 6 and 5 in the same
        // unscaled units. A dashed panel therefore needs a width above zero.
        if (m_dashed)
            pen.setDashPattern({6.0 / m_width, 5.0 / m_width});
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path. Inset by half its width, the whole border falls inside
        // the widget; on the bare rectangle the outer half would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
    }

private:
    OnboardingMetrics m_metrics;
    QColor m_fill, m_border;
    qreal m_width;
    bool m_dashed;
};

// A symbol centred on a rounded tile.
class SymbolTile : public QWidget
{
public:
    // Size, corner radius and glyph size come in unscaled. They are scaled once here, so
    // paintEvent() uses the stored numbers as pixels and must not scale them again.
    SymbolTile(const QString &symbol, qreal size, qreal radius, qreal glyph, QColor fill, QColor color,
               const OnboardingMetrics &metrics, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_radius(metrics.px(radius)), m_glyph(metrics.px(glyph)), m_fill(fill),
          m_color(color)
    {
        setFixedSize(metrics.ipx(size), metrics.ipx(size));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        Symbol::paint(painter, QRectF(rect()), m_symbol, m_color, m_glyph);
    }

private:
    QString m_symbol;
    qreal m_radius, m_glyph;
    QColor m_fill, m_color;
};

// "Label: value" on a faint capsule, on one line; a long value is cut.
class ValueChip : public QWidget
{
public:
    // Measures the text to set the range of widths a layout may give the chip. The font here must
    // stay the same as the one in paintEvent(), or the measured width would no longer fit the
    // drawn text.
    ValueChip(const QString &label, const QString &value, const OnboardingMetrics &metrics, QWidget *parent)
        : QWidget(parent), m_label(label + QStringLiteral(": ")), m_value(value), m_metrics(metrics)
    {
        // Holds the uncut text, so a value shortened on screen can still be read out in full.
        setAccessibleName(m_label + m_value);
        const QFontMetricsF fm(metrics.font(11, QFont::Medium));
        // The 14 is the side margin of 7 in paintEvent(), counted twice.
        const qreal width = fm.horizontalAdvance(m_label) + fm.horizontalAdvance(m_value) + metrics.px(14);
        setMaximumWidth(int(std::ceil(width)));
        // The chip may shrink to 60 scaled units but is not forced up to that: a natural width of
        // 45 pixels stays 45, while one of 200 can be squeezed, and paintEvent() then shortens the
        // value.
        setMinimumWidth(std::min(metrics.ipx(60), int(std::ceil(width))));
        setFixedHeight(int(std::ceil(fm.height() + metrics.px(6))));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The maximum width set in the constructor is the natural width, so the chip asks for exactly
    // the room its full text needs.
    QSize sizeHint() const override { return QSize(maximumWidth(), height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(P::white(0.08));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QFont font = m_metrics.font(11, QFont::Medium);
        const QFontMetricsF fm(font);
        painter.setFont(font);
        const qreal x = m_metrics.px(7);
        painter.setPen(P::white(0.5));
        painter.drawText(QRectF(x, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        // The value begins where the label ends. The label is drawn whole, so any shortage of room
        // is taken from the value alone.
        const qreal vx = x + fm.horizontalAdvance(m_label);
        painter.setPen(P::white(0.85));
        // What is left after the start of the value, less a right margin equal to the left one.
        // The same width bounds both the rectangle and the cut.
        painter.drawText(QRectF(vx, 0, width() - vx - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         fm.elidedText(m_value, Qt::ElideRight, width() - vx - x));
    }

private:
    QString m_label, m_value;
    OnboardingMetrics m_metrics;
};

// The accent dot in its halo.
class StatusDot : public QWidget
{
public:
    explicit StatusDot(const OnboardingMetrics &metrics, QWidget *parent) : QWidget(parent), m_metrics(metrics)
    {
        setFixedSize(metrics.ipx(16), metrics.ipx(16));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(P::accent(0.25));
        painter.drawEllipse(QRectF(rect()));
        painter.setBrush(P::accent());
        const qreal d = m_metrics.px(8);
        // Centres the dot in the halo: with a widget of 16 and a dot of 8 the offset is 4 on each
        // side.
        painter.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
    }

private:
    OnboardingMetrics m_metrics;
};

// Adds a checkbox with its caption to the given layout and returns the checkbox for the caller to
// connect. The caption is a separate label, so the checkbox has no text of its own and gets it as
// its accessible name. The parent owns both widgets.
QCheckBox *switchRow(const QString &text, const OnboardingMetrics &m, QVBoxLayout *into, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(m.ipx(10));
    auto *toggle = new QCheckBox(parent);
    toggle->setAccessibleName(text);
    row->addWidget(toggle);
    row->addWidget(new OnboardingLabel(text, m.font(13), P::white(0.78), parent));
    row->addStretch(1);
    into->addLayout(row);
    return toggle;
}

// Makes a flat button that reads as a link. Auto-default is off because in a QDialog such a button
// would otherwise answer the Enter key when it has the focus.
QPushButton *linkButton(const QString &text, const OnboardingMetrics &m, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(m.font(13, QFont::Medium));
    button->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,224); border: none; padding: 2px; }"));
    return button;
}

} // namespace

// The store, settings and watcher are used for as long as the page lives and must outlive it. The
// finish callback may be empty; each place that calls it checks first.
OnboardingDone::OnboardingDone(OnboardingStore &store, AppSettings &settings, VolumeWatcher &watcher, Finish finish,
                               const OnboardingMetrics &metrics, QWidget *parent)
    : OnboardingPage(metrics, true, parent), m_store(store), m_settings(settings), m_watcher(watcher),
      m_finish(std::move(finish))
{
    setObjectName(QStringLiteral("donePage"));
    const OnboardingMetrics &m = metrics;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *title = new OnboardingLabel(QStringLiteral("Orvel"), m.font(13, QFont::DemiBold), P::white(0.6), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(m.ipx(52));
    outer->addWidget(title);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    outer->addLayout(columns, 1);

    // Left column.
    auto *left = new QWidget(this);
    // The left margin of 64 is part of the fixed width, which leaves 600 for the content.
    left->setFixedWidth(m.ipx(600 + 64));
    auto *l = new QVBoxLayout(left);
    // The title strip above takes 52, so a top margin of 36 starts the content 88 below the top of
    // the page. The right column works out its 160 in the same way.
    l->setContentsMargins(m.ipx(64), m.ipx(88 - 52), 0, 0);
    l->setSpacing(0);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *done = new SymbolTile(QStringLiteral("checkmark"), 52, 14, 28, P::doneGreen(), Qt::white, m, left);
    done->setObjectName(QStringLiteral("doneCheck"));
    l->addWidget(done);
    l->addSpacing(m.ipx(22));
    // Made without a parent: the layout is already installed on the column, so adding the label
    // hands it to that widget.
    l->addWidget(new OnboardingLabel(QStringLiteral("Preset saved"), m.font(12, QFont::DemiBold), P::hex(0x7BE38E)));
    l->addSpacing(m.ipx(6));
    l->addWidget(new OnboardingLabel(QStringLiteral("You’re all set.\nBring your media home."), m.font(40, QFont::Bold),
                                     Qt::white));
    l->addSpacing(m.ipx(14));
    m_summary = new OnboardingLabel(QString(), m.font(15), P::hex(0xC9C0DD), left);
    m_summary->setTextFormat(Qt::RichText); // the preset name is escaped in refresh()
    m_summary->setWordWrap(true);
    m_summary->setMaximumWidth(m.ipx(470));
    l->addWidget(m_summary);
    l->addSpacing(m.ipx(22));
    auto *settingsList = new QVBoxLayout;
    settingsList->setSpacing(m.ipx(10));
    auto *keyRow = new QHBoxLayout;
    keyRow->setSpacing(m.ipx(10));
    keyRow->addWidget(new Keycap(QStringLiteral("Ctrl+,"), m, left));
    keyRow->addWidget(new OnboardingLabel(QStringLiteral("Edit presets, destinations and naming in Settings"),
                                          m.font(13), P::white(0.78)));
    keyRow->addStretch(1);
    settingsList->addLayout(keyRow);
    m_watch = switchRow(QStringLiteral("Watch for new cards and offer to offload them"), m, settingsList, left);
    m_menuBar = switchRow(QStringLiteral("Keep watching from the tray when the window is closed"), m, settingsList,
                          left);
    l->addLayout(settingsList);
    l->addSpacing(m.ipx(16));
    // Stays hidden while there is nothing to report; refresh() sets both its text and its
    // visibility.
    m_problems = new OnboardingLabel(QString(), m.font(12.5), P::hex(0xFF9F0A), left);
    m_problems->setObjectName(QStringLiteral("saveProblems"));
    m_problems->setWordWrap(true);
    m_problems->setMaximumWidth(m.ipx(470));
    l->addWidget(m_problems);
    columns->addWidget(left, 0, Qt::AlignTop);
    columns->addStretch(1);

    // Right column.
    auto *right = new QWidget(this);
    right->setFixedWidth(m.ipx(500 + 56));
    auto *r = new QVBoxLayout(right);
    r->setContentsMargins(0, m.ipx(160 - 52), m.ipx(56), 0);
    r->setSpacing(m.ipx(14));
    r->setAlignment(Qt::AlignTop);
    // Holds the card panel and the waiting panel and shows one at a time. A stacked layout asks
    // for the room of its largest page, so the switch by itself does not move the links below.
    m_panels = new QStackedLayout;

    m_cardPanel = new Panel(m, P::hex(0x1E1E20, 0.92), P::white(0.12), 1, false, right);
    m_cardPanel->setObjectName(QStringLiteral("cardPanel"));
    auto *shadow = new QGraphicsDropShadowEffect(m_cardPanel);
    shadow->setBlurRadius(m.px(30));
    shadow->setOffset(0, m.px(24));
    shadow->setColor(P::hex(0x080414, 0.55));
    m_cardPanel->setGraphicsEffect(shadow);
    auto *c = new QVBoxLayout(m_cardPanel);
    const int pad = m.ipx(18);
    c->setContentsMargins(pad, pad, pad, pad);
    c->setSpacing(m.ipx(14));
    auto *header = new QHBoxLayout;
    header->setSpacing(m.ipx(8));
    header->addWidget(new StatusDot(m, m_cardPanel));
    header->addWidget(new OnboardingLabel(QStringLiteral("Card detected"), m.font(13, QFont::DemiBold), Qt::white));
    header->addStretch(1);
    c->addLayout(header);
    auto *cardRow = new QHBoxLayout;
    cardRow->setSpacing(m.ipx(12));
    cardRow->addWidget(
        new SymbolTile(QStringLiteral("sdcard"), 48, 11, 22, P::white(0.08), P::white(0.85), m, m_cardPanel));
    auto *names = new QVBoxLayout;
    names->setSpacing(m.ipx(3));
    m_cardName = new OnboardingLabel(QString(), m.font(16, QFont::DemiBold), Qt::white, m_cardPanel);
    m_cardName->setWordWrap(true);
    m_cardPath = new OnboardingLabel(QString(), m.font(12.5, QFont::Normal, true), P::white(0.55), m_cardPanel);
    m_cardPath->setWordWrap(true);
    names->addWidget(m_cardName);
    names->addWidget(m_cardPath);
    cardRow->addLayout(names, 1);
    c->addLayout(cardRow);
    m_chips = new QWidget(m_cardPanel);
    // The layout installs itself on m_chips, which owns it from then on. refresh() relies on it
    // being a QHBoxLayout when it casts it back.
    new QHBoxLayout(m_chips);
    m_chips->layout()->setContentsMargins(0, 0, 0, 0);
    m_chips->layout()->setSpacing(m.ipx(6));
    c->addWidget(m_chips);
    m_offload = new QPushButton(m_cardPanel);
    m_offload->setObjectName(QStringLiteral("offloadButton"));
    m_offload->setFont(m.font(15, QFont::DemiBold));
    m_offload->setMinimumHeight(m.ipx(40));
    m_offload->setAutoDefault(false);
    m_offload->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: %2px; }")
                                 .arg(P::accent().name())
                                 .arg(m.ipx(8)));
    // Goes through activateDefault(), so a click and the page's default action take the same path
    // and the same checks.
    connect(m_offload, &QPushButton::clicked, this, [this] { activateDefault(); });
    c->addWidget(m_offload);
    auto *footnote = new OnboardingLabel(
        QStringLiteral("Opens Orvel on this card. You’ll see every file before anything is copied."), m.font(12),
        P::white(0.45), m_cardPanel);
    footnote->setAlignment(Qt::AlignCenter);
    footnote->setWordWrap(true);
    c->addWidget(footnote);
    m_another = linkButton(QStringLiteral("Choose Another Card"), m, m_cardPanel);
    m_another->setObjectName(QStringLiteral("anotherCard"));
    // Drops the pick. With several cards in, offeredCard() then finds none and the page returns to
    // the list of choices.
    connect(m_another, &QPushButton::clicked, this, [this] { pickCard(std::nullopt); });
    c->addWidget(m_another, 0, Qt::AlignHCenter);
    m_panels->addWidget(m_cardPanel);

    m_waiting = new Panel(m, P::hex(0x140E28, 0.45), P::white(0.28), 1.5, true, right);
    m_waiting->setObjectName(QStringLiteral("waitingPanel"));
    m_waiting->setMinimumHeight(m.ipx(170));
    auto *w = new QVBoxLayout(m_waiting);
    const int wpad = m.ipx(24);
    w->setContentsMargins(wpad, wpad, wpad, wpad);
    w->setSpacing(m.ipx(8));
    w->setAlignment(Qt::AlignCenter);
    // The fill is transparent, so the tile itself is not seen and its corner radius of 0 makes no
    // difference; just the glyph shows.
    auto *sd = new SymbolTile(QStringLiteral("sdcard"), 36, 0, 32, Qt::transparent, P::hex(0x5BAEF7), m, m_waiting);
    w->addWidget(sd, 0, Qt::AlignHCenter);
    m_waitingTitle = new OnboardingLabel(QString(), m.font(14, QFont::DemiBold), Qt::white, m_waiting);
    m_waitingTitle->setAlignment(Qt::AlignCenter);
    w->addWidget(m_waitingTitle);
    m_waitingText = new OnboardingLabel(QString(), m.font(12), P::hex(0xC9C0DD), m_waiting);
    m_waitingText->setAlignment(Qt::AlignCenter);
    m_waitingText->setWordWrap(true);
    m_waitingText->setMaximumWidth(m.ipx(360));
    // As wide as it may be, whatever the list of cards below it: narrower, it would wrap into more lines than it has.
    m_waitingText->setMinimumWidth(m.ipx(360));
    w->addWidget(m_waitingText, 0, Qt::AlignHCenter);
    // Short of room, the list of cards scrolls: the prompt above it is read whole.
    for (QWidget *prompt : {static_cast<QWidget *>(m_waitingTitle), static_cast<QWidget *>(m_waitingText)})
        prompt->setSizePolicy(prompt->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    // Sits in the waiting panel because choosing among cards is a form of having no card yet.
    // refresh() fills it and shows it when there is a choice to make.
    m_choices = new CardChoiceList(m, m_waiting);
    m_choices->setObjectName(QStringLiteral("cardChoices"));
    connect(m_choices, &CardChoiceList::picked, this, [this](const QString &url) { pickCard(url); });
    w->addWidget(m_choices, 0, Qt::AlignHCenter);
    m_panels->addWidget(m_waiting);
    r->addLayout(m_panels);

    auto *links = new QHBoxLayout;
    links->setSpacing(m.ipx(10));
    links->addStretch(1);
    QPushButton *openSettings = linkButton(QStringLiteral("Open Settings"), m, right);
    openSettings->setObjectName(QStringLiteral("openSettings"));
    links->addWidget(openSettings);
    links->addWidget(new OnboardingLabel(QStringLiteral("·"), m.font(13, QFont::Medium), P::white(0.62)));
    QPushButton *openOrvel = linkButton(QStringLiteral("Open Orvel"), m, right);
    openOrvel->setObjectName(QStringLiteral("openOrvel"));
    links->addWidget(openOrvel);
    links->addStretch(1);
    r->addLayout(links);
    columns->addWidget(right, 0, Qt::AlignTop);

    connect(openSettings, &QPushButton::clicked, this, [this] {
        if (m_finish)
            m_finish(OnboardingExit::openSettings());
    });
    connect(openOrvel, &QPushButton::clicked, this, [this] {
        if (m_finish)
            m_finish(OnboardingExit::openOrvel());
    });
    // The switches write straight to the settings, with no save step on this page. The settings'
    // own change signals then call refresh(), which also picks up changes made elsewhere.
    connect(m_watch, &QCheckBox::toggled, &m_settings, &AppSettings::setAskToImport);
    connect(m_menuBar, &QCheckBox::toggled, &m_settings, &AppSettings::setKeepRunningInMenuBar);
    connect(&m_settings, &AppSettings::askToImportChanged, this, &OnboardingDone::refresh);
    connect(&m_settings, &AppSettings::keepRunningInMenuBarChanged, this, &OnboardingDone::refresh);
    connect(&m_watcher, &VolumeWatcher::cardsChanged, this, &OnboardingDone::refresh);
    connect(&m_store, &OnboardingStore::savedPresetChanged, this, &OnboardingDone::refresh);
    connect(&m_store, &OnboardingStore::draftChanged, this, &OnboardingDone::refresh);
    // Comes last because refresh() touches nearly every widget made above, and fills those that
    // were created empty.
    refresh();
}

// The saved preset's name wins once there is one. Until then the draft's name is shown, trimmed
// for display while the draft itself is left as typed.
QString OnboardingDone::presetName() const
{
    if (m_store.savedPreset())
        return m_store.savedPreset()->name;
    return OnboardingText::trimmedHorizontally(m_store.draft().presetName);
}

// Gives the last part of the destination path, so "/media/raid/Footage" becomes "Footage". A saved
// preset that has no path of its own falls back to the draft's. With neither, the result is empty
// and refresh() leaves out the chip.
std::optional<QString> OnboardingDone::destinationName() const
{
    std::optional<QString> path;
    if (m_store.savedPreset() && m_store.savedPreset()->destinationPath)
        path = m_store.savedPreset()->destinationPath;
    else
        path = m_store.draft().destinationPath;
    if (!path)
        return std::nullopt;
    return QFileInfo(*path).fileName();
}

// Decides which card the page offers, afresh on each call. It returns nothing when no card is in,
// or when several are and none of them matches the pick.
std::optional<CardVolume> OnboardingDone::offeredCard() const
{
    const QList<CardVolume> cards = m_watcher.cards();
    // A lone card is offered whatever was picked before. Say A and B are in and B is picked: if B
    // is pulled out, A is offered; if B comes back, the kept pick matches it again.
    if (cards.size() == 1)
        return cards.first();
    for (const CardVolume &card : cards)
        if (m_picked && card.url == *m_picked)
            return card;
    return std::nullopt;
}

// Takes the mount point as given, without checking that such a card is present; offeredCard() does
// the matching, so an outdated value simply finds nothing.
void OnboardingDone::pickCard(const std::optional<QString> &mountPoint)
{
    m_picked = mountPoint;
    refresh();
}

// Asks for the card again at the moment of the action instead of relying on what was last shown.
// Returns false, having done nothing, when no card is offered or no callback is set; true means
// the callback has run.
bool OnboardingDone::activateDefault()
{
    const std::optional<CardVolume> card = offeredCard();
    if (!card || !m_finish)
        return false;
    m_finish(OnboardingExit::offload(*card));
    return true;
}

// Reads everything again and sets every changing part of the page, whichever signal brought it
// here. It can run any number of times with the same outcome, so new sources of change need just a
// connection to it.
void OnboardingDone::refresh()
{
    const OnboardingMetrics &m = metrics();
    const QString name = presetName();
    m_summary->setText(QStringLiteral("<span style=\"color:#ffffff; font-weight:600\">%1</span> is ready. Insert a "
                                      "card and Orvel will copy, verify and file everything for you.")
                           .arg(name.toHtmlEscaped()));
    {
        // setChecked() emits toggled when the state changes, and that would write the value back
        // to the settings and start another refresh. The braces end the blocking right after the
        // two switches are set.
        const QSignalBlocker a(m_watch), b(m_menuBar);
        m_watch->setChecked(m_settings.askToImport());
        m_menuBar->setChecked(m_settings.keepRunningInMenuBar());
    }
    m_problems->setText(m_store.saveProblems().join(u'\n'));
    m_problems->setVisible(!m_store.saveProblems().isEmpty());

    const QList<CardVolume> cards = m_watcher.cards();
    const std::optional<CardVolume> card = offeredCard();
    // The panel is chosen by the offered card, not by the number of cards: two cards with one
    // picked show the card panel, two with none picked the waiting panel.
    m_panels->setCurrentWidget(card ? m_cardPanel : m_waiting);
    // Several cards, none picked: which one is the user's is theirs to say.
    const bool choosing = !card && cards.size() > 1;
    m_waitingTitle->setText(choosing ? QString::number(cards.size()) + QStringLiteral(" cards detected")
                                     : QStringLiteral("Waiting for a card"));
    m_waitingText->setText(choosing ? QStringLiteral("Choose the card to offload.")
                                    : QStringLiteral("Insert an SD, CFexpress or other card, or a camera — Orvel picks "
                                                     "it up and offers to offload it."));
    // Outside a choice the list is given no cards as well as being hidden.
    m_choices->setCards(choosing ? cards : QList<CardVolume>{});
    m_choices->setVisible(choosing);
    // With a single card there is nothing else to go back and choose.
    m_another->setVisible(cards.size() > 1);
    // From here on the card panel alone is filled. Without a card it keeps its earlier text, which
    // is not seen because the other panel is current.
    if (!card)
        return;
    m_cardName->setText(card->name);
    m_cardPath->setText(card->url);
    m_offload->setText(plainActionText(QStringLiteral("Offload with ") + name));
    QLayout *chips = m_chips->layout();
    // The chips are rebuilt on each pass, as the preset name and destination may have changed.
    // takeAt() gives up the item but leaves its widget alive, so both are deleted. The closing
    // stretch has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem *item = chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    chips->addWidget(new ValueChip(QStringLiteral("Preset"), name, m, m_chips));
    if (const std::optional<QString> to = destinationName())
        chips->addWidget(new ValueChip(QStringLiteral("To"), *to, m, m_chips));
    chips->addWidget(new OnboardingChip(QStringLiteral("SHA-256 verified"), true, m, true, m_chips));
    // Takes up the spare width so the chips stay at the left. It is removed with the chips by the
    // loop above, so stretches do not pile up from one refresh to the next.
    static_cast<QHBoxLayout *>(chips)->addStretch(1);
}

// Gathers the rectangles, in page coordinates, that paintEvent() hands to the scene.
QList<QRectF> OnboardingDone::starFreeAreas() const
{
    // Every word, symbol and control, and the card's panel as a whole; the columns that only hold them are sky.
    QList<QRectF> areas;
    for (const QWidget *widget : findChildren<QWidget *>()) {
        // Asks about visibility relative to the page, so the answer does not depend on the page
        // itself being shown. It skips the panel that is not current and labels that refresh() has
        // hidden.
        if (!widget->isVisibleTo(this))
            continue;
        // A widget with child widgets counts as a holder and is passed over, since its children
        // are visited in their own right. The card panel is the exception and goes in whole; the
        // waiting panel is not, so the gaps between its words stay open to the sky.
        const bool holder =
            widget != m_cardPanel && !widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
        if (holder)
            continue;
        // A nested widget's position is relative to its parent, so its corner is mapped to the
        // page before use.
        areas.append(QRectF(QRect(widget->mapTo(this, QPoint(0, 0)), widget->size())));
    }
    return areas;
}

// Draws the backdrop over the whole page; the child widgets are painted on top of it. The areas
// are worked out on each paint, so they follow a resize or a change of panel.
void OnboardingDone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OrvelArt::paintDoneScene(painter, QRectF(rect()), starFreeAreas());
}
