/*
 * Keeps one button per card in a scrolling column and holds the buttons still while the pointer is
 * over it. setCards() matches cards to buttons by url, and m_pointer decides what happens to a
 * card that left: with a pointer its button is hidden but keeps its place, without one it is
 * deleted. The event filter maintains m_pointer and calls giveBack() when the pointer moves or
 * leaves, which closes the empty places.
 */
#include "ui/onboarding/CardChoiceList.h"

#include "ui/theme/PlainToolTip.h"
#include "volumes/CardNames.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Five choices show at once; more scroll.
constexpr int shownChoices = 5;

QString choiceText(const CardVolume &card, const QList<CardVolume> &cards)
{
    // The addition is empty when the name alone is enough; otherwise the two are joined by a
    // middle dot.
    const QString apart = CardNames::apart(card, cards);
    return plainActionText(apart.isEmpty() ? card.name : card.name + QStringLiteral(" · ") + apart);
}

} // namespace

CardChoiceList::CardChoiceList(const OnboardingMetrics &metrics, QWidget *parent)
    : QScrollArea(parent), m_metrics(metrics), m_rows(new QWidget), m_layout(new QVBoxLayout(m_rows))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_rows->setAutoFillBackground(false);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(m_metrics.ipx(2));
    m_layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    setWidget(m_rows);
    // The pointer's moves over the buttons and between them reach the list.
    m_rows->setMouseTracking(true);
    m_rows->installEventFilter(this);
    viewport()->setMouseTracking(true);
    viewport()->installEventFilter(this);
    // The list watches itself too, because only its own Enter and Leave tell that the pointer came
    // or went; a button's Leave may just be a step to the next button.
    installEventFilter(this);
}

QPushButton *CardChoiceList::makeButton(const CardVolume &card)
{
    auto *button = new QPushButton(m_rows);
    button->setObjectName(QStringLiteral("cardChoice"));
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(m_metrics.font(13, QFont::Medium));
    button->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,224); border: none; padding: 2px; }"));
    setPlainToolTip(*button, card.url);
    button->setMouseTracking(true);
    button->installEventFilter(this);
    // An empty place keeps its height.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    connect(button, &QPushButton::clicked, this, [this, url = card.url] { Q_EMIT picked(url); });
    return button;
}

void CardChoiceList::setCards(const QList<CardVolume> &cards)
{
    const auto listed = [&](const QString &url) {
        return std::any_of(cards.cbegin(), cards.cend(), [&](const CardVolume &card) { return card.url == url; });
    };
    // The first pass settles the buttons there are, before the second adds new ones, so existing
    // places keep their order.
    for (auto choice = m_choices.begin(); choice != m_choices.end();) {
        if (listed(choice->url)) {
            // A card back in its empty place takes it again.
            choice->gone = false;
            choice->button->show();
            ++choice;
        } else if (m_pointer) {
            choice->gone = true;
            choice->button->hide();
            ++choice;
        } else {
            // Deleting the button also takes it out of the layout. With no pointer over the list,
            // the rows below may move up at once.
            delete choice->button;
            choice = m_choices.erase(choice);
        }
    }
    // New cards are appended whatever their position in `cards`. A url that occurs twice finds the
    // button made for its first occurrence and gets no second one.
    for (const CardVolume &card : cards) {
        const auto found = std::find_if(m_choices.begin(), m_choices.end(),
                                        [&](const Choice &choice) { return choice.url == card.url; });
        QPushButton *button = found != m_choices.end() ? found->button : nullptr;
        if (!button) {
            button = makeButton(card);
            m_layout->addWidget(button);
            m_choices.append({card.url, button, false});
        }
        // Only a changed text is set again: a button keeps its size, and its press, while its card's stays the same.
        if (const QString text = choiceText(card, cards); button->text() != text)
            button->setText(text);
    }
    if (!m_choices.isEmpty()) {
        // A row is a button and the gap below it: at 24 pixels with a gap of 2, five rows allow 5
        // × 26 = 130 pixels.
        const int row = m_choices.first().button->sizeHint().height() + m_layout->spacing();
        setMaximumHeight(shownChoices * row);
    }
    updateGeometry();
}

QSize CardChoiceList::sizeHint() const
{
    // As wide as the longest name and the scroll bar beside it, as tall as the choices up to the handful shown.
    const QSize content = m_rows->sizeHint();
    return {content.width() + verticalScrollBar()->sizeHint().width(), std::min(content.height(), maximumHeight())};
}

QList<QPushButton *> CardChoiceList::choices() const
{
    QList<QPushButton *> buttons;
    for (const Choice &choice : m_choices)
        if (!choice.gone)
            buttons.append(choice.button);
    return buttons;
}

// Rows that are still listed keep their buttons and order; only the hidden places are dropped.
void CardChoiceList::giveBack()
{
    for (auto choice = m_choices.begin(); choice != m_choices.end();) {
        if (choice->gone) {
            // Deleted later because this runs inside eventFilter(), while an event is still being
            // delivered. Removing it from the layout now closes the place without waiting for
            // that.
            choice->button->deleteLater();
            m_layout->removeWidget(choice->button);
            choice = m_choices.erase(choice);
        } else {
            ++choice;
        }
    }
}

bool CardChoiceList::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // Only a changed position counts. The first sighting just records the place, and the same
        // event seen again through a parent widget has the same coordinates and closes nothing.
        const bool moved = m_pointer && *m_pointer != at;
        m_pointer = at;
        if (moved)
            giveBack();
        break;
    }
    case QEvent::Enter:
        if (watched == this)
            m_pointer = static_cast<QEnterEvent *>(event)->globalPosition().toPoint();
        break;
    case QEvent::Leave:
        if (watched == this) {
            // From here setCards() deletes the buttons of departed cards directly instead of
            // keeping their places.
            m_pointer.reset();
            giveBack();
        }
        break;
    default:
        break;
    }
    // The filter only observes: buttons and scroll area still get their events as usual.
    return QScrollArea::eventFilter(watched, event);
}
