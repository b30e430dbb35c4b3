/*
 * Fills the tray section and keeps it in step with two sources, the settings and the login item.
 * Handlers write to a source, and the sources' change signals run refresh(), which reads the
 * values again and decides what is enabled or visible. The ignored cards take a separate path:
 * their own signal runs rebuildIgnoredCards(), which replaces the whole list. Both functions rely
 * on the widgets made in the constructor, so their first calls stand at its end.
 */
#include "ui/settings/MenuBarSettingsSection.h"

#include "app/LoginItem.h"
#include "stores/AppSettings.h"
#include "ui/settings/SettingsText.h"
#include "ui/theme/InfoHint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

// Puts a control and its captions into one widget, so that addRow() treats them as a single row
// with no divider in between. The layout makes the box the parent of each item.
QWidget *column(QWidget *parent, int spacing, std::initializer_list<QWidget *> items)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *item : items)
        layout->addWidget(item);
    return box;
}

// A control whose label carries an info hint: the control (with no text of its own), the label and the hint.
QWidget *withHint(QWidget *parent, QWidget *control, const QString &label, const QString &hint)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *text = new QLabel(label, row);
    text->setTextFormat(Qt::PlainText);
    // The control has no text of its own, so the buddy link is what ties it to this label for
    // assistive technology.
    text->setBuddy(control);
    layout->addWidget(text);
    layout->addWidget(new InfoHint(hint, label, row));
    layout->addStretch(1);
    layout->addWidget(control);
    return row;
}

} // namespace

MenuBarSettingsSection::MenuBarSettingsSection(AppSettings &settings, LoginItem &loginItem,
                                               std::function<bool()> trayAvailable, QWidget *parent)
    : FormSection(QStringLiteral("Tray"), parent),
      m_settings(settings),
      m_loginItem(loginItem),
      m_trayAvailable(std::move(trayAvailable))
{
    setObjectName(QStringLiteral("menuBarSection"));

    m_keepRunning = new QCheckBox(QStringLiteral("Keep Orvel running in the tray"), box());
    m_keepRunning->setObjectName(QStringLiteral("keepRunning"));
    m_noTrayNote = SettingsText::caption(
        QStringLiteral("This desktop has no tray for Orvel’s icon, so Orvel quits when you close its window."), box());
    m_noTrayNote->setObjectName(QStringLiteral("noTrayNote"));
    addRow(column(box(), 4,
                  {m_keepRunning,
                   SettingsText::caption(QStringLiteral("Closing the window leaves Orvel running, so it can notice "
                                                        "cards and drives as they’re plugged in."),
                                         box()),
                   m_noTrayNote}));

    m_askToImport = new QCheckBox(QStringLiteral("Ask to import when a card or drive is plugged in"), box());
    m_askToImport->setObjectName(QStringLiteral("askToImport"));
    addRow(column(box(), 4,
                  {m_askToImport,
                   SettingsText::caption(QStringLiteral("Whenever Orvel is running. Only for cards and drives with "
                                                        "camera folders or media; Orvel never starts an offload on "
                                                        "its own."),
                                         box())}));

    m_promptStyle = new QComboBox(box());
    m_promptStyle->setObjectName(QStringLiteral("promptStyle"));
    // Each item carries its enum value as data. Reading and writing both go through that data, not
    // the position, so the items can be reordered without changing what is stored.
    m_promptStyle->addItem(QStringLiteral("Notification"), int(ImportPromptStyle::notification));
    m_promptStyle->addItem(QStringLiteral("Floating panel"), int(ImportPromptStyle::panel));
    addRow(withHint(box(), m_promptStyle, QStringLiteral("Ask with"), promptStyleHint()));

    m_showIcon = new QCheckBox(box());
    m_showIcon->setObjectName(QStringLiteral("showIcon"));
    m_showIcon->setAccessibleName(QStringLiteral("Show tray icon"));
    addRow(withHint(box(), m_showIcon, QStringLiteral("Show tray icon"), showIconHint()));

    m_openAtLogin = new QCheckBox(QStringLiteral("Open at login"), box());
    m_openAtLogin->setObjectName(QStringLiteral("openAtLogin"));
    m_loginError = SettingsText::caption(QString(), box());
    m_loginError->setObjectName(QStringLiteral("loginError"));
    m_loginError->setStyleSheet(QStringLiteral("color: #ff3b30;")); // the system's red
    addRow(column(box(), 4, {m_openAtLogin, m_loginError}));

    // This box is made once and stays; only the rows inside it are replaced.
    m_ignoredBox = new QWidget(box());
    m_ignoredBox->setObjectName(QStringLiteral("ignoredCards"));
    m_ignoredRows = new QVBoxLayout(m_ignoredBox);
    m_ignoredRows->setContentsMargins(0, 0, 0, 0);
    m_ignoredRows->setSpacing(6);
    addRow(m_ignoredBox);

    connect(m_keepRunning, &QCheckBox::toggled, this, [this](bool on) { m_settings.setKeepRunningInMenuBar(on); });
    connect(m_askToImport, &QCheckBox::toggled, this, [this](bool on) { m_settings.setAskToImport(on); });
    // activated is sent for a choice the user makes, not when refresh() sets the index.
    connect(m_promptStyle, &QComboBox::activated, this, [this](int index) {
        m_settings.setImportPromptStyle(ImportPromptStyle(m_promptStyle->itemData(index).toInt()));
    });
    connect(m_showIcon, &QCheckBox::toggled, this, [this](bool on) { m_settings.setShowMenuBarIcon(on); });
    // The box shows the login item's status, never its own click: a failed write springs back.
    connect(m_openAtLogin, &QCheckBox::clicked, this, [this](bool on) {
        // Say the login item is off and the box is clicked: the box turns on by itself, set(true)
        // fails, and isOn() still says false. No status change needs to follow from that, so the
        // direct refresh() is what unchecks the box and shows the error.
        m_loginItem.set(on);
        refresh();
    });

    // These signals change single values, so they leave the card rows alone.
    for (auto signal : {&AppSettings::keepRunningInMenuBarChanged, &AppSettings::askToImportChanged,
                        &AppSettings::importPromptStyleChanged, &AppSettings::showMenuBarIconChanged})
        connect(&m_settings, signal, this, &MenuBarSettingsSection::refresh);
    connect(&m_settings, &AppSettings::ignoredImportCardsChanged, this, &MenuBarSettingsSection::rebuildIgnoredCards);
    connect(&m_loginItem, &LoginItem::statusChanged, this, &MenuBarSettingsSection::refresh);
    connect(&m_loginItem, &LoginItem::lastErrorChanged, this, &MenuBarSettingsSection::refresh);
    // refresh() does not touch the ignored cards, so the first fill takes both calls.
    refresh();
    rebuildIgnoredCards();
}

// The text is put together on each call, because the system's name in the middle is only known at
// run time.
QString MenuBarSettingsSection::promptStyleHint()
{
    return QStringLiteral("If you don’t see a prompt when you plug in a card (for example while Do Not Disturb is on), "
                          "switch to Floating panel. ")
           + QSysInfo::prettyProductName()
           + QStringLiteral(" keeps notifications quiet during Do Not Disturb; the floating panel always shows.");
}

QString MenuBarSettingsSection::showIconHint()
{
    return QStringLiteral("With the icon hidden, Orvel keeps running in the background and still asks to import. "
                          "Open Orvel again from Files or your applications to show its window, and quit it from "
                          "there with Ctrl+Q.");
}

// Brings the section up to date each time it appears. The login item refreshes first, so that the
// values read after it are current. The direct refresh() also asks m_trayAvailable again; no
// signal is connected for the tray, so this is how the note catches up with a tray that has come
// or gone.
void MenuBarSettingsSection::showEvent(QShowEvent *event)
{
    FormSection::showEvent(event);
    m_loginItem.refresh();
    refresh();
}

void MenuBarSettingsSection::refresh()
{
    const bool keepRunning = m_settings.keepRunningInMenuBar();
    {
        // Without the blockers, setting a checkbox would send toggled and write the value straight
        // back to the settings. The inner scope releases them before the enabling and the notes
        // below.
        const QSignalBlocker a(m_keepRunning), b(m_askToImport), c(m_promptStyle), d(m_showIcon), e(m_openAtLogin);
        m_keepRunning->setChecked(keepRunning);
        m_askToImport->setChecked(m_settings.askToImport());
        // findData() gives -1 for a value with no item, which leaves the box with nothing
        // selected.
        m_promptStyle->setCurrentIndex(m_promptStyle->findData(int(m_settings.importPromptStyle())));
        m_showIcon->setChecked(m_settings.showMenuBarIcon());
        m_openAtLogin->setChecked(m_loginItem.isOn());
    }
    // Disabling only greys a control and changes nothing stored. With keep running off and open at
    // login on, the login box is grey but still checked, and it can be used again as soon as keep
    // running is back on.
    m_promptStyle->setEnabled(m_settings.askToImport());
    m_showIcon->setEnabled(keepRunning);
    m_openAtLogin->setEnabled(keepRunning);
    // The function is tested before it is called, since calling an empty std::function throws;
    // without one the note stays hidden. It also stays hidden while keep running is off, because
    // closing the window is then not expected to leave Orvel in the tray.
    m_noTrayNote->setVisible(keepRunning && m_trayAvailable && !m_trayAvailable());
    m_loginError->setText(m_loginItem.lastError());
    // A hidden label takes no room in its column, so there is no gap under the checkbox when there
    // is no error.
    m_loginError->setVisible(!m_loginItem.lastError().isEmpty());
}

// Throws the old rows away and builds new ones from the settings. Two ignored cards make three
// items, the heading and two rows; after "Ask Again" on one of them two items are left, and after
// the other the box is hidden and stays empty.
void MenuBarSettingsSection::rebuildIgnoredCards()
{
    while (QLayoutItem *item = m_ignoredRows->takeAt(0)) {
        // takeAt() gives up the layout item but leaves its widget alive in the box. deleteLater()
        // waits for the event loop, so the widget is hidden now or it could be drawn along with
        // the new rows. The widget is reached through the item, so the item is deleted last. Only
        // widgets may be added to this layout: a stretch has none, and widget() would be null
        // here.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const QList<IgnoredImportCard> cards = m_settings.ignoredImportCards();
    m_ignoredBox->setVisible(!cards.isEmpty());
    if (cards.isEmpty())
        return;
    auto *heading = new QLabel(QStringLiteral("Don’t ask for these cards"), m_ignoredBox);
    heading->setObjectName(QStringLiteral("ignoredHeading"));
    m_ignoredRows->addWidget(heading);
    for (const IgnoredImportCard &card : cards) {
        auto *row = new QWidget(m_ignoredBox);
        row->setObjectName(QStringLiteral("ignoredCard"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *icon = new ToneSymbol(QStringLiteral("sdcard"), 13, row);
        icon->setTone(ToneSymbol::Tone::secondary);
        layout->addWidget(icon);
        auto *name = new QLabel(card.name, row);
        name->setTextFormat(Qt::PlainText);
        name->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(name);
        layout->addStretch(1);
        auto *again = new QPushButton(QStringLiteral("Ask Again"), row);
        again->setObjectName(QStringLiteral("askAgain"));
        // The buttons all read "Ask Again", so the card's name tells them apart for a screen
        // reader.
        again->setAccessibleName(QStringLiteral("Ask again for ") + card.name);
        // A copy, because the card belongs to a local list that is gone by the time the button is
        // clicked. The identity is passed on and not the name shown, so cards that share a name
        // stay distinct.
        const QString identity = card.identity;
        // Queued: the button goes away with the list it shortens.
        connect(again, &QPushButton::clicked, this,
                [this, identity] { m_settings.stopIgnoringImports(identity); }, Qt::QueuedConnection);
        layout->addWidget(again);
        m_ignoredRows->addWidget(row);
    }
}
