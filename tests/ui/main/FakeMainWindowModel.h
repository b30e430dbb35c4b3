#pragma once

#include "app/MainWindowModel.h"

#include <QHash>
#include <QSet>

// The application as the main window sees it, with every value set by the test and every request recorded. Call
// publish() after changing values: it announces every kind of fact, as the real model does each that changed.
class FakeMainWindowModel : public MainWindowModel
{
    Q_OBJECT

public:
    QList<CardVolume> mounted;
    std::optional<QString> selectedID;
    std::optional<CardVolume> selected; // what selectedCard() answers; by default the mounted card with selectedID
    bool scanning = false;
    std::optional<SessionFacts> facts;
    bool busy = false;
    bool destination = false;
    bool recent = false;
    FormatState format;
    std::optional<FormatReadiness> readiness;
    bool canFormat = false;
    qsizetype historyCount = 0;
    std::optional<QString> damage; // what the window is told of a damaged ledger
    bool ejecting = false;
    std::optional<QString> ejectingCard;  // the mount point of the card being ejected
    QHash<QString, QString> ejectFailures; // why each card's last eject failed, by mount point
    QHash<QString, qint64> capacities; // by mount point
    QSet<QString> unseen;              // by mount point
    QHash<QString, QString> refusals;  // why each card was last not erased, by mount point

    QList<CardVolume> selections;
    int formatConfirmations = 0;
    int forgetConfirmations = 0;
    QList<CardVolume> ejections;
    QList<CardRef> formatChecksStopped;
    QList<CardRef> formatted; // the cards format confirmations were asked for
    QList<CardRef> withdrawnMenus; // the cards whose menus closed because they left
    std::optional<CardVolume> shownSession; // what sessionCard() answers; by default the selected card

    void publish()
    {
        Q_EMIT cardsChanged();
        Q_EMIT unseenChanged();
        Q_EMIT capacitiesChanged();
        Q_EMIT selectionChanged();
        Q_EMIT scanningChanged();
        Q_EMIT sessionChanged();
        Q_EMIT busyChanged();
        Q_EMIT hasDestinationChanged();
        Q_EMIT showingRecentChanged();
        Q_EMIT formatChanged();
        Q_EMIT refusalsChanged();
        Q_EMIT canFormatChanged();
        Q_EMIT ejectChanged();
    }

    // Mounts `card` and selects it, with a session.
    void selectMounted(const CardVolume &card, SessionFacts session = {})
    {
        if (!mounted.contains(card))
            mounted.append(card);
        selectedID = card.url;
        facts = session;
    }

    QList<CardVolume> cards() const override { return mounted; }
    std::optional<CardVolume> selectedCard() const override
    {
        if (selected)
            return selected;
        for (const CardVolume &card : mounted) {
            if (selectedID && card.url == *selectedID)
                return card;
        }
        return std::nullopt;
    }
    std::optional<QString> selectedCardID() const override { return selectedID; }
    bool isConnected(const CardRef &card) const override { return card.in(mounted).has_value(); }
    bool isUnseen(const CardVolume &card) const override { return unseen.contains(card.url); }
    std::optional<CardVolume> sessionCard() const override { return shownSession ? shownSession : selectedCard(); }
    bool isScanning() const override { return scanning; }
    std::optional<SessionFacts> session() const override { return facts; }
    bool isBusy() const override { return busy; }
    bool hasDestination() const override { return destination; }
    bool showingRecent() const override { return recent; }
    FormatState formatState() const override { return format; }
    std::optional<QString> refusal(const CardVolume &card) const override
    {
        return refusals.contains(card.url) ? std::optional(refusals.value(card.url)) : std::nullopt;
    }
    std::optional<FormatReadiness> formatReadiness() const override { return readiness; }
    bool canFormatSelectedCard() const override { return canFormat; }
    qsizetype selectedCardHistoryCount() const override { return historyCount; }
    std::optional<QString> ledgerDamage() const override { return damage; }
    bool isEjecting() const override { return ejecting || ejectingCard; }
    bool isEjecting(const CardVolume &card) const override { return ejectingCard == card.url; }
    std::optional<QString> ejectFailure(const CardVolume &card) const override
    {
        return ejectFailures.contains(card.url) ? std::optional(ejectFailures.value(card.url)) : std::nullopt;
    }
    std::optional<qint64> capacity(const CardVolume &card) const override
    {
        if (!capacities.contains(card.url))
            return std::nullopt;
        return capacities.value(card.url);
    }

    void select(const CardVolume &card) override { selections.append(card); }
    void confirmFormat(const CardRef &card) override
    {
        ++formatConfirmations;
        formatted.append(card);
    }
    void confirmForgetHistory(const CardRef &) override { ++forgetConfirmations; }
    void eject(const CardRef &card) override { ejections.append(card.volume()); }
    void stopFormatCheck(const CardRef &card) override { formatChecksStopped.append(card); }
    void menuWithdrawn(const CardRef &card) override { withdrawnMenus.append(card); }
    void setShowingRecent(bool showing) override
    {
        recent = showing;
        publish();
    }
};
