/*
 * Builds one row for a finished copy from its own copies of the ledger entry and the callbacks, so
 * a changed entry needs a new row. The constructor creates the child widgets and fills them from
 * the text getters, which work on the stored entry. What changes afterwards is colour: restyle()
 * ends the constructor and runs again from changeEvent() when the palette or style changes. The
 * button and the context menu both pass the stored entry to the callbacks, and forgetting is held
 * back while isBusy reports true.
 */
#include "ui/main/RecentRow.h"

#include "app/ByteCount.h"
#include "app/media/MediaStageTexts.h"
#include "ui/main/ElidedLabel.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/main/SymbolIcon.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

RecentRow::RecentRow(const LedgerEntry &entry, const Actions &actions, QWidget *parent)
    : QWidget(parent), m_entry(entry), m_actions(actions)
{
    setObjectName(QStringLiteral("recentRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(10);

    m_kind = new SymbolIcon(categorySymbol(entry.category()), QColor(), 16, this);
    m_kind->setFixedWidth(18);
    m_kind->setAccessibleName(QString());

    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new ElidedLabel(this);
    m_name->setObjectName(QStringLiteral("fileName"));
    m_name->setText(fileName());
    m_card = new ElidedLabel(this);
    m_card->setObjectName(QStringLiteral("cardLine"));
    m_card->setFont(TextStyles::caption());
    m_card->setText(cardLine());
    names->addWidget(m_name);
    names->addWidget(m_card);

    auto *facts = new QVBoxLayout;
    facts->setSpacing(2);
    m_date = new QLabel(dateText(), this);
    m_date->setObjectName(QStringLiteral("date"));
    // QLabel guesses rich text by default; plain text keeps whatever the string holds literal.
    m_date->setTextFormat(Qt::PlainText);
    m_date->setFont(TextStyles::caption());
    m_date->setAlignment(Qt::AlignRight);
    m_size = new QLabel(sizeText(), this);
    m_size->setObjectName(QStringLiteral("size"));
    m_size->setTextFormat(Qt::PlainText);
    m_size->setFont(TextStyles::caption());
    m_size->setAlignment(Qt::AlignRight);
    facts->addWidget(m_date);
    facts->addWidget(m_size);

    m_reveal = new QToolButton(this);
    m_reveal->setObjectName(QStringLiteral("reveal"));
    m_reveal->setAutoRaise(true);
    m_reveal->setToolTip(QStringLiteral("Show in Files"));
    m_reveal->setAccessibleName(QStringLiteral("Show ") + fileName() + QStringLiteral(" in Files"));
    connect(m_reveal, &QToolButton::clicked, this, [this] {
        // A callback may be left empty, and calling an empty std::function throws, so it is tested
        // first.
        if (m_actions.reveal)
            m_actions.reveal(m_entry);
    });

    row->addWidget(m_kind, 0, Qt::AlignVCenter);
    // The names take all spare width through the stretch of 1, while the date and size keep their
    // natural width.
    row->addLayout(names, 1);
    row->addLayout(facts, 0);
    row->addWidget(m_reveal, 0, Qt::AlignVCenter);
    restyle();
}

// Needs the icon, card line, size label and button to exist already, which is why the constructor
// calls it last. The date gets no colour here and stays in the ordinary text colour.
void RecentRow::restyle()
{
    // Lightness runs from 0 to 255, so a window colour of 30 counts as dark and one of 240 as
    // light.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor secondary = SystemColors::secondary(dark);
    m_kind->setColor(secondary);
    m_card->setTextColor(secondary);
    // Starts from the label's own palette so that only the text role changes. The new palette goes
    // to the label, not to this row, so it doesn't bring changeEvent() back here.
    QPalette sizePalette = m_size->palette();
    sizePalette.setColor(QPalette::WindowText, secondary);
    m_size->setPalette(sizePalette);
    m_reveal->setIcon(Symbol::icon(QStringLiteral("magnifyingglass"), palette().color(QPalette::ButtonText)));
}

void RecentRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

QString RecentRow::fileName() const
{
    // Works on the path string alone, without touching the disk, so the name still shows when the
    // copy has been moved or its drive is gone.
    return QFileInfo(m_entry.destinationPath).fileName();
}

QString RecentRow::cardLine() const
{
    return m_entry.cardName + QStringLiteral(" \u00B7 ") + m_entry.sourceRelativePath;
}

QString RecentRow::dateText() const
{
    return formatDate(m_entry.offloadedAt, QLocale());
}

QString RecentRow::sizeText() const
{
    return ByteCount::fileStyle(m_entry.size);
}

QString RecentRow::categorySymbol(MediaCategory category)
{
    return MediaStageTexts::categorySymbol(category);
}

QString RecentRow::forgetHelp()
{
    return QStringLiteral("Remove from the history. The copy itself isn’t touched; the file shows as new on its card "
                          "again.");
}

QString RecentRow::formatDate(const QDateTime &when, const QLocale &locale)
{
    // Month, day and comma keep this order in every locale; the month's name and the pattern of
    // the time follow the locale. The moment is converted to local time first, so a UTC timestamp
    // shows the user's own clock.
    return locale.toString(when.toLocalTime(), QStringLiteral("MMM d, ") + locale.timeFormat(QLocale::ShortFormat));
}

// The actions belong to `parent`, but their connections are bound to this row, so they stop
// working once the row is destroyed.
QList<QAction *> RecentRow::menuActions(QObject *parent) const
{
    auto *show = new QAction(QStringLiteral("Show in Files"), parent);
    connect(show, &QAction::triggered, this, [this] {
        if (m_actions.reveal)
            m_actions.reveal(m_entry);
    });
    auto *separator = new QAction(parent);
    separator->setSeparator(true);
    auto *forget = new QAction(QStringLiteral("Forget"), parent);
    forget->setToolTip(forgetHelp());
    // Judged once, when the menu is built. Without an isBusy callback the row counts as not busy.
    forget->setEnabled(!(m_actions.isBusy && m_actions.isBusy()));
    connect(forget, &QAction::triggered, this, [this] {
        // Asked again at the click, because an offload can start while the menu is open.
        if (m_actions.forget && !(m_actions.isBusy && m_actions.isBusy()))
            m_actions.forget(m_entry);
    });
    return {show, separator, forget};
}

void RecentRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // QMenu hides its actions' tool tips by default, and without this the explanation under
    // "Forget" would not appear.
    menu.setToolTipsVisible(true);
    // With the menu as their parent, the actions are deleted together with it at the end of this
    // function.
    menu.addActions(menuActions(&menu));
    menu.exec(event->globalPos());
}
