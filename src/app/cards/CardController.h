#pragma once

#include "app/cards/CardEjector.h"
#include "app/cards/FormatState.h"
#include "engine/CardFormatter.h"
#include "engine/FormatReadiness.h"
#include "engine/OffloadSession.h"
#include "scanning/CardInventory.h"
#include "scanning/CardVolume.h"
#include "scanning/DurationReading.h"
#include "scanning/DurationScanner.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>

class AppModel;

// The cards and the one selected: each card from its mount to its selection, its scan into a session, its ejection
// and its erasing, and the prompt that a card's arrival may raise. A main-thread part of the application model; the
// scans, ejections and erasing run on the model's workers, and a scan's answer is dropped when the card it was for is
// no longer the selected one.
class CardController : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        std::shared_ptr<const CardFormatter> formatter;
        std::shared_ptr<const CardEjector> ejector;
        std::shared_ptr<const DurationReading> durationReader;
        bool testHost = false; // never brings the main window forward
    };

    CardController(AppModel &model, Parts parts);

    std::optional<QString> selectedCardID() const { return m_selectedCardID; }
    const std::shared_ptr<OffloadSession> &session() const { return m_session; }
    bool isScanning() const { return m_isScanning; }
    bool isEjecting() const { return m_isEjecting; }
    std::optional<QString> ejectError() const { return m_ejectError; }
    std::optional<CardInventory> cardInventory() const { return m_cardInventory; }
    FormatState formatState() const { return m_formatState; }
    const DurationScanner::Cache &durationCache() const { return m_durationCache; }

    // An offload is running.
    bool isBusy() const;
    // A finished run whose outcome has problems is on screen: it keeps the selection, whatever cards come and go,
    // until the user has seen it and pressed "Done".
    bool holdsOutcome() const;
    bool isFormatting() const;
    std::optional<CardVolume> selectedCard() const;
    // The card is still among the mounted ones, as the same volume.
    bool isCardListed(const CardVolume &card) const;

    void cardInserted(const CardVolume &card, bool isNewMount);
    void cardRemoved(const CardVolume &card);
    void select(const CardVolume &card, bool keepFormatState);
    void showForImport(const CardVolume &card);
    void finishSession();
    void ejectCard(const CardVolume &card);

    // The session's card compared with the ledger again, after its run.
    void refreshInventory(const std::shared_ptr<OffloadSession> &session);
    // The selected card as classified again by someone else (the start, before it plans).
    void takeInventory(const CardInventory &inventory) { setCardInventory(inventory); }

    std::optional<FormatReadiness> formatReadiness() const;
    bool canFormatSelectedCard() const;
    void confirmFormatSelectedCard();
    void formatSelectedCard();

    // Asks the scans still reading durations to stop; for the end.
    void stopBackgroundReads();

Q_SIGNALS:
    void selectedCardIDChanged();
    // Another session took the place of the one there was (or none).
    void sessionChanged();
    // The session on screen changed something it shows (not its progress).
    void sessionStateChanged();
    void isScanningChanged();
    void isEjectingChanged();
    void ejectErrorChanged();
    void cardInventoryChanged();
    void formatStateChanged();
    // Background results reaching the main thread, for whoever waits on them.
    void scanFinished(const QString &cardPath, bool applied);
    void ejectFinished();
    void formatFinished();
    void inventoryRefreshed();

private:
    void followLedger();
    struct ScanResult
    {
        CardInventory inventory;
        DurationScanner::Result durations;
    };

    void wireSubscriptions();
    void clearSelection();
    // Selects a card that came or was asked for, unless a held outcome keeps the selection: then after "Done".
    void selectArrived(const CardVolume &card);
    void install(const std::shared_ptr<OffloadSession> &session);
    void applyScan(const CardVolume &card, quint64 generation, const ScanResult &result);
    void applyFormatOutcome(const CardVolume &card, const FormatOutcome &outcome);
    void fileRulesDelivered(const FileRules &rules);
    ShortClipRule shortRule() const;

    void setSession(std::shared_ptr<OffloadSession> session);
    void setSelectedCardID(const std::optional<QString> &id);
    void setScanning(bool scanning);
    void setEjecting(bool ejecting);
    void setEjectError(const std::optional<QString> &text);
    void setCardInventory(const std::optional<CardInventory> &inventory);
    void setFormatState(const FormatState &state);

    AppModel &m_model;
    const std::shared_ptr<const CardFormatter> m_formatter;
    const std::shared_ptr<const CardEjector> m_ejector;
    // Shared with the scans that use it, so that a scan still running at the end keeps it alive.
    const std::shared_ptr<DurationScanner> m_durationScanner;
    const bool m_testHost;

    std::optional<QString> m_selectedCardID;
    std::shared_ptr<OffloadSession> m_session;
    std::unique_ptr<QObject> m_sessionLink; // the session's change signals reach the controller through it
    bool m_isScanning = false;
    quint64 m_scanGeneration = 0; // the newest scan; older results are dropped
    std::optional<CardVolume> m_deferredSelection; // came while an outcome was held; selected at "Done"
    bool m_isEjecting = false;
    std::optional<QString> m_ejectError;
    std::optional<CardInventory> m_cardInventory;
    FormatState m_formatState;
    std::optional<QString> m_formattingCardPath;
    std::optional<QString> m_pendingFormattedMount;
    DurationScanner::Cache m_durationCache;
    std::optional<FileRules> m_lastFileRules;

    std::shared_ptr<std::atomic_bool> m_stopping = std::make_shared<std::atomic_bool>(false);
    std::stop_source m_stopSource; // asks background reads to stop at the end
};
