#pragma once

#include "ui/onboarding/OnboardingExit.h"
#include "ui/onboarding/OnboardingPage.h"

#include <QList>
#include <QRectF>

#include <functional>

class AppSettings;
class CardChoiceList;
class OnboardingLabel;
class OnboardingStore;
class QCheckBox;
class QPushButton;
class QStackedLayout;
class VolumeWatcher;

// The wizard's last page, always dark: confirms the saved preset, offers the two watching switches and the mounted card
// for an offload, or waits for one. Of several cards (a shared reader may hold another person's) none is offered
// until the user picks one. Leaves the wizard only through `finish`.
class OnboardingDone : public OnboardingPage
{
    Q_OBJECT

public:
    using Finish = std::function<void(const OnboardingExit &)>;

    OnboardingDone(OnboardingStore &store, AppSettings &settings, VolumeWatcher &watcher, Finish finish,
                   const OnboardingMetrics &metrics, QWidget *parent = nullptr);

    // Return: the offload, while a card is offered.
    bool activateDefault() override;

    // The preset's name as the page shows it, and the folder name of the "To" chip (none: no chip).
    QString presetName() const;
    std::optional<QString> destinationName() const;
    // The one card mounted, else the one the user picked among several while it stays mounted.
    std::optional<CardVolume> offeredCard() const;
    // The user picks the card to offload among several (by its mount point); none: picks again.
    void pickCard(const std::optional<QString> &mountPoint);

    QPushButton *offloadButton() const { return m_offload; }
    QWidget *cardPanel() const { return m_cardPanel; }
    QWidget *waitingPanel() const { return m_waiting; }
    QCheckBox *watchSwitch() const { return m_watch; }
    QCheckBox *menuBarSwitch() const { return m_menuBar; }
    // Where no star is drawn, in the page's coordinates: its words and controls.
    QList<QRectF> starFreeAreas() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    OnboardingStore &m_store;
    AppSettings &m_settings;
    VolumeWatcher &m_watcher;
    Finish m_finish;
    OnboardingLabel *m_summaryName = nullptr;
    OnboardingLabel *m_summary = nullptr;
    QStackedLayout *m_panels = nullptr;
    QWidget *m_cardPanel = nullptr;
    QWidget *m_waiting = nullptr;
    OnboardingLabel *m_cardName = nullptr;
    OnboardingLabel *m_cardPath = nullptr;
    QWidget *m_chips = nullptr;
    QPushButton *m_offload = nullptr;
    QCheckBox *m_watch = nullptr;
    QCheckBox *m_menuBar = nullptr;
    OnboardingLabel *m_problems = nullptr;
    OnboardingLabel *m_waitingTitle = nullptr;
    OnboardingLabel *m_waitingText = nullptr;
    CardChoiceList *m_choices = nullptr; // one button for each card, while several wait to be picked from
    QPushButton *m_another = nullptr;    // back to the choice, while several cards are mounted
    std::optional<QString> m_picked;     // the mount point of the card the user picked
};
