#pragma once

#include "app/cards/CardCapacities.h"
#include "app/MainWindowModel.h"

class AppSettings;
class CardActions;
class HeldCards;
class StatusLine;
class CardController;
class CardQuestions;
class HistoryController;
class OffloadController;
class VolumeWatcher;

// The main window's view of the application's controllers: every value read from them, every request passed to them,
// and the cards' capacities read in the background. Whatever the controllers announce, the facts are read again and
// each signal is emitted for the facts whose values differ from the last ones told.
class AppMainWindowModel : public MainWindowModel
{
    Q_OBJECT

public:
    // What the window reads and asks; all of it outlives the window's model.
    struct Sources
    {
        VolumeWatcher &watcher;        // the mounted cards
        AppSettings &settings;         // whether there is a destination
        CardController &cards;         // the selection, its scan and session
        CardActions &actions;          // ejecting and erasing
        CardQuestions &questions;      // told of a card's menu closed because the card left
        HistoryController &history;    // the recent offloads and a card's history
        OffloadController &offload;    // a start being planned, which keeps the card from being erased
        HeldCards &held;               // the cards an erase left read-only
        StatusLine &status;            // what happened on its own where no card's row can say it
    };

    explicit AppMainWindowModel(Sources sources, QObject *parent = nullptr);

    // The reads behind capacity(), for whoever must know that one has answered.
    const CardCapacities &capacities() const { return m_capacities; }

    QList<CardVolume> cards() const override;
    std::optional<CardVolume> selectedCard() const override;
    std::optional<QString> selectedCardID() const override;
    bool isUnseen(const CardVolume &card) const override;
    bool isConnected(const CardRef &card) const override;
    std::optional<CardVolume> sessionCard() const override;
    bool isScanning() const override;
    std::optional<SessionFacts> session() const override;
    bool isBusy() const override;
    bool hasDestination() const override;
    bool showingRecent() const override;
    FormatState formatState() const override;
    std::optional<QString> refusal(const CardVolume &card) const override;
    bool isLeftReadOnly(const CardVolume &card) const override;
    void makeWritable(const CardRef &card) override;
    std::optional<FormatReadiness> formatReadiness() const override;
    bool canFormatSelectedCard() const override;
    qsizetype selectedCardHistoryCount() const override;
    std::optional<QString> ledgerDamage() const override;
    QString statusLine() const override;
    bool isEjecting() const override;
    bool isEjecting(const CardVolume &card) const override;
    std::optional<QString> ejectFailure(const CardVolume &card) const override;
    std::optional<qint64> capacity(const CardVolume &card) const override;

    void select(const CardVolume &card) override;
    void confirmFormat(const CardRef &card) override;
    void confirmForgetHistory(const CardRef &card) override;
    void eject(const CardRef &card) override;
    void stopFormatCheck(const CardRef &card) override;
    void menuWithdrawn(const CardRef &card) override;
    void setShowingRecent(bool showing) override;

private:
    // The facts with a signal of their own, as last told.
    struct Facts
    {
        std::optional<CardVolume> selected;
        std::optional<QString> selectedID;
        std::optional<CardVolume> sessionCard;
        bool scanning = false;
        std::optional<SessionFacts> session;
        bool busy = false;
        bool destination = false;
        bool recent = false;
        FormatState format;
        std::optional<FormatReadiness> readiness;
        bool canFormat = false;
    };
    Facts facts() const;
    // Reads the facts again and tells those that changed.
    void reconsider();

    const Sources m_app;
    Facts m_told;
    // Asked from const readers; reading starts a background read and is otherwise a lookup.
    mutable CardCapacities m_capacities;
};
