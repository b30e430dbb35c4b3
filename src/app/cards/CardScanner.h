#pragma once

#include "platform/DeviceWork.h"
#include "scanning/CardInventory.h"
#include "scanning/CardVolume.h"
#include "scanning/DurationReading.h"
#include "scanning/DurationScanner.h"

#include <functional>
#include <memory>

class AppSettings;
class Ledger;
class ModelWork;
class QObject;

// Scans cards in the model's background work: a card's clips under the settings' file rules, classified against the
// ledger once earlier runs are recovered, then the durations of its new and missing clips, a few reads at a time. The
// end of the model asks its work to stop: a scan still reading durations then gives up. Only the newest scan is
// current; durations are facts about files, whoever asked, and are kept from every scan for the next one.
class CardScanner
{
public:
    struct Result
    {
        CardInventory inventory;
        DurationScanner::Result durations;
    };

    CardScanner(std::shared_ptr<Ledger> ledger, const AppSettings &settings, ModelWork &work,
                std::shared_ptr<const DurationReading> durationReader);
    CardScanner(const CardScanner &) = delete;
    CardScanner &operator=(const CardScanner &) = delete;

    // Scans `card`; `done` runs on the main thread while `receiver` lives, told whether the scan is still the newest.
    void scan(QObject *receiver, const CardVolume &card, std::function<void(const Result &, bool newest)> done);
    // Every scan begun so far is stale from now on.
    void drop() { (void)m_scans.next(); }
    const DurationScanner::Cache &durationCache() const { return *m_durationCache; }

private:
    const std::shared_ptr<Ledger> m_ledger;
    const AppSettings &m_settings;
    ModelWork &m_work;
    // Shared with the scans that use it, so that a scan still running at the end keeps it alive.
    const std::shared_ptr<DurationScanner> m_durationScanner;
    WorkGeneration m_scans;
    const std::shared_ptr<DurationScanner::Cache> m_durationCache;
};
