#pragma once

#include "scanning/CardVolume.h"
#include "ui/onboarding/OnboardingMetrics.h"

#include <QList>
#include <QPoint>
#include <QScrollArea>
#include <QString>

#include <optional>

class QPushButton;
class QVBoxLayout;

// The cards of a busy reader to pick from, one button each, named as the user knows them and, where two share a
// name, with what tells them apart. Cards come and go on their own while the user aims at one: a button stays what it
// is and where it is as long as its card does, newcomers join at the end, and the place of a card that left stays
// empty while the pointer rests on the list, so no other card slides under it. That space goes back as soon as the
// pointer moves or leaves. Past a handful of cards the list scrolls rather than growing out of its panel.
class CardChoiceList : public QScrollArea
{
    Q_OBJECT

public:
    CardChoiceList(const OnboardingMetrics &metrics, QWidget *parent = nullptr);

    // The cards to pick from now.
    void setCards(const QList<CardVolume> &cards);
    QSize sizeHint() const override;
    // The buttons shown, in the list's order.
    QList<QPushButton *> choices() const;

Q_SIGNALS:
    // The user picked the card mounted at `mountPoint`.
    void picked(const QString &mountPoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Choice
    {
        QString url;
        QPushButton *button = nullptr;
        bool gone = false; // its card left while the pointer rested on the list: an empty place
    };

    QPushButton *makeButton(const CardVolume &card);
    // The pointer moved or left: the places of cards that left close.
    void giveBack();

    OnboardingMetrics m_metrics;
    QWidget *m_rows;
    QVBoxLayout *m_layout;
    QList<Choice> m_choices;
    std::optional<QPoint> m_pointer; // where the pointer rests over the list (on the screen), while it does
};
