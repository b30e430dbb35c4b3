#pragma once

#include "app/cards/CardCapacities.h"
#include "app/MainWindowModel.h"

class AppModel;

// The main window's view of the application model: every value read from it, every request passed to it, and the
// cards' capacities read in the background. Whatever the controllers announce, the facts are read again and each
// signal is emitted for the facts whose values differ from the last ones told.
class AppMainWindowModel : public MainWindowModel
{
    Q_OBJECT

public:
    explicit AppMainWindowModel(AppModel &model, QObject *parent = nullptr);

    QList<CardVolume> cards() const override;
    std::optional<CardVolume> selectedCard() const override;
    std::optional<QString> selectedCardID() const override;
    bool isConnected(const CardRef &card) const override;
    std::optional<CardVolume> sessionCard() const override;
    bool isScanning() const override;
    std::optional<SessionFacts> session() const override;
    bool isBusy() const override;
    bool hasDestination() const override;
    bool showingRecent() const override;
    FormatState formatState() const override;
    std::optional<FormatReadiness> formatReadiness() const override;
    bool canFormatSelectedCard() const override;
    qsizetype selectedCardHistoryCount() const override;
    bool isEjecting() const override;
    std::optional<qint64> capacity(const CardVolume &card) const override;

    void select(const CardVolume &card) override;
    void confirmFormat(const CardRef &card) override;
    void confirmForgetHistory(const CardRef &card) override;
    void eject(const CardRef &card) override;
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

    AppModel &m_model;
    Facts m_told;
    // Asked from const readers; reading starts a background read and is otherwise a lookup.
    mutable CardCapacities m_capacities;
};
