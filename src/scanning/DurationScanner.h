#pragma once

#include "platform/DeviceWork.h"
#include "scanning/Clip.h"
#include "scanning/DurationReading.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

// Reads the durations of a card's video clips with a bounded number of reads in flight, skipping every clip whose
// answer the caller already has.
//
// Every read runs on a thread of its own that the scanner never joins, so that no read can hold up a scan or the
// scanner's end. A read still running at 1.5 times the reader's time limit is abandoned: a dead device can hold a
// read of a regular file inside the kernel for ever. The scan counts it as read without a duration and goes on; what
// the read answers later is dropped.
//
// The bound: never more than max(width, 1) read threads of one scanner are alive at once, abandoned ones included, so
// a device that swallows reads never makes the scanner start threads without end. A scan that has had no free place
// for a whole abandon time (every place held by reads a dead device will not give back) stops there: the clips it has
// not started stay unread, out of `fresh`, and a later scan asks again.
class DurationScanner
{
public:
    // By ledger key: a duration, or "read before, no value". A key that is absent was never read.
    using Cache = QHash<QString, std::optional<double>>;

    struct Result
    {
        QHash<QString, double> byPath; // clip id to seconds, only known durations (cached or read now)
        Cache fresh;                   // one entry per clip read by this call, also when it gave no duration

        friend bool operator==(const Result &, const Result &) = default;
    };

    // How long the scanner's end waits for reads it has asked to stop before it leaves them behind.
    static constexpr std::chrono::milliseconds shutdownGrace{500};

    DurationScanner(std::shared_ptr<const DurationReading> reader, qint64 width);
    // Stops every scan, waits for each to return (they never wait for a read that does not answer), then gives the
    // reads still alive shutdownGrace to end and leaves the rest behind.
    ~DurationScanner();
    DurationScanner(const DurationScanner &) = delete;
    DurationScanner &operator=(const DurationScanner &) = delete;

    // Blocks until every started read has ended or been abandoned: call it from a background thread. Reads start in
    // the order of the clips, and each one that ends starts the next. When `stop` is requested (or the scanner goes)
    // it asks the reads in flight to stop and returns at once with what had ended by then.
    Result read(const QList<Clip> &clips, const QString &volumeIdentity, const Cache &cache,
                std::stop_token stop = {});

    // How long a read may run before it is abandoned.
    std::chrono::milliseconds abandonTime() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    // The reads' threads; the destructor above waits for reads itself, and one still hanging then is left behind.
    DeviceWork m_reads;
};
