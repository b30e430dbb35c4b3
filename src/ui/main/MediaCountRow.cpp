/*
 * Turns the model's counts into a row of pills, a re-offload menu and a total. Three signals lead
 * to three refresh methods, and a theme change runs them all through refresh(). Pills are kept by
 * key across refreshes: known ones are updated, new ones made, and those no longer wanted deleted.
 * Clicks reach the stage through an event filter on the pills, which looks up the list to open in
 * m_opens.
 */
#include "ui/main/MediaCountRow.h"

#include "app/ByteCount.h"
#include "app/media/MediaPills.h"
#include "app/media/MediaStageModel.h"
#include "ui/theme/Symbol.h"
#include "ui/main/PillFlowLayout.h"
#include "ui/main/ReoffloadMenu.h"
#include "ui/theme/CountPill.h"
#include "ui/theme/CountUpText.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/TextStyles.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <cmath>

// The total counts in doubles while it moves, so the formatter rounds to whole bytes before making
// the text.
MediaCountRow::MediaCountRow(const MediaCounts &counts, MediaStageModel &stage, QWidget *parent)
    : QWidget(parent),
      m_counts(counts),
      m_stage(stage),
      m_pillLayout(new PillFlowLayout(6)),
      m_reoffload(new ReoffloadMenu(counts, stage, this)),
      m_total(new CountUpText([](double value) { return ByteCount::fileStyle(qint64(std::round(value))); }, this))
{
    setObjectName(QStringLiteral("mediaCounts"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *pills = new QWidget(this);
    pills->setLayout(m_pillLayout);
    pills->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->addWidget(pills, 1, Qt::AlignTop);
    m_total->setObjectName(QStringLiteral("totalSize"));
    m_total->setFont(TextStyles::callout());
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_total, 0, Qt::AlignTop);
    m_pillLayout->addWidget(m_reoffload);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    connect(&counts, &MediaCounts::pillsChanged, this, &MediaCountRow::refreshPills);
    connect(&counts, &MediaCounts::reoffloadChanged, this, &MediaCountRow::refreshReoffload);
    connect(&counts, &MediaCounts::totalChanged, this, &MediaCountRow::refreshTotal);
    refresh();
}

// The hash has no order of its own, so the pills are read out in the order that the last
// refreshPills() noted in m_order.
QList<CountPill *> MediaCountRow::pills() const
{
    QList<CountPill *> result;
    for (const QString &key : m_order)
        result.append(m_pills.value(key));
    return result;
}

// The re-offload menu is covered too, because refreshPills() ends by refreshing it.
void MediaCountRow::refresh()
{
    refreshPills();
    refreshTotal();
}

// Runs in three passes: update or create the wanted pills, delete the rest, then lay them out
// again. If the row held "video" and "short" and the model now gives "video" and "missing", the
// first is updated, "missing" is created and "short" is deleted.
void MediaCountRow::refreshPills()
{
    const QList<MediaPills::Pill> &pills = m_counts.pills();
    QStringList order;
    for (const MediaPills::Pill &wanted : pills) {
        order.append(wanted.key);
        // Stays empty for a pill whose tint is neither secondary nor orange.
        std::optional<QColor> tint;
        const bool dark = ThemeEnvironment::of(this)->theme().isDark;
        if (wanted.tint == MediaPills::Tint::secondary)
            tint = SystemColors::secondary(dark);
        else if (wanted.tint == MediaPills::Tint::orange)
            tint = QColor(255, 149, 0);
        CountPill *pill = m_pills.value(wanted.key);
        if (!pill) {
            pill = new CountPill(wanted.text, wanted.symbol, tint, this);
            pill->setObjectName(u"pill_" + wanted.key);
            // The filter goes on once, at creation, for pills that open nothing as well. Whether a
            // click does something is decided from m_opens at that moment, so a pill can gain or
            // lose its list later.
            pill->installEventFilter(this);
            m_pills.insert(wanted.key, pill);
        } else {
            pill->setText(wanted.text);
            pill->setTint(tint);
        }
        // Tooltips are plain text.
        pill->setToolTip(wanted.toolTip.toHtmlEscaped());
        if (wanted.opens) {
            m_opens.insert(wanted.key, int(*wanted.opens));
            pill->setCursor(Qt::PointingHandCursor);
        } else {
            m_opens.remove(wanted.key);
        }
    }
    // erase() returns the next entry, so the iterator moves on by hand only when nothing was
    // removed. The pill is deleted first, while the iterator still points to it.
    for (auto it = m_pills.begin(); it != m_pills.end();) {
        if (!order.contains(it.key())) {
            delete it.value();
            m_opens.remove(it.key());
            it = m_pills.erase(it);
        } else {
            ++it;
        }
    }
    m_order = order;
    while (m_pillLayout->count() > 0)
        m_pillLayout->takeAt(0);
    // Refilled in the model's order, so a pill that was kept still moves when its place changed.
    // The re-offload menu goes in last and stays behind the pills.
    for (const QString &key : std::as_const(m_order))
        m_pillLayout->addWidget(m_pills.value(key));
    m_pillLayout->addWidget(m_reoffload);
    refreshReoffload();
}

void MediaCountRow::refreshReoffload()
{
    m_reoffload->setVisible(m_counts.reoffload().shown);
}

void MediaCountRow::refreshTotal()
{
    const MediaCounts::Total &total = m_counts.total();
    m_total->setTextColor(SystemColors::secondary(ThemeEnvironment::of(this)->theme().isDark));
    // The value is passed on even while the total is not yet known; the pending text set below
    // stands in for it until a later call clears that text.
    m_total->setValue(double(total.bytes));
    if (!total.known) {
        // A figure caught on its way up would read as the final one: until the card is taken in, it says so instead.
        m_total->setPendingText(QStringLiteral("Counting…"));
        m_total->setAccessibleName(QStringLiteral("Total size still being counted"));
        return;
    }
    m_total->setPendingText(std::nullopt);
    // Built from the byte count itself and not from the moving figure, so a screen reader gets the
    // final size at once.
    m_total->setAccessibleName(u"Total size " + ByteCount::fileStyle(total.bytes));
}

bool MediaCountRow::eventFilter(QObject *watched, QEvent *event)
{
    // A left-button release on a pill with a list is used up here. Other events, and releases on
    // pills without a list, go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (auto it = m_pills.cbegin(); it != m_pills.cend(); ++it)
            if (it.value() == watched && m_opens.contains(it.key())) {
                m_stage.setScope(ListScope(m_opens.value(it.key())));
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}
