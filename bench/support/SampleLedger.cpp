/*
 * Makes ledger entries from their number alone and writes them encoded by LedgerWriter, so equal
 * counts give equal entries in each run.
 */
#include "support/SampleLedger.h"

#include "scanning/LedgerWriter.h"

#include <QDateTime>
#include <QFile>

namespace SampleLedger {

LedgerEntry entry(int i)
{
    // The folder changes every 999 entries: 998 is still in 100MSDCF, 999 starts 101MSDCF. File
    // numbers start again at 00000 with entry 99999.
    const QString relative = QStringLiteral("DCIM/%1MSDCF/DSC%2.ARW").arg(100 + i / 999).arg(i % 99999, 5, 10, QLatin1Char('0'));
    // Each volume holds 2000 entries and is numbered in hexadecimal: entry 20000 gives 4A1B-000a.
    const QString volume = QStringLiteral("4A1B-%1").arg(i / 2000, 4, 16, QLatin1Char('0'));
    // The last two parts are the same in every entry, so volume and path alone keep the keys
    // apart.
    return LedgerEntry{volume + u'|' + relative + QStringLiteral("|25165824|1741944413"),
                       QStringLiteral("Untitled"),
                       relative,
                       QStringLiteral("/home/photographer/Footage/2025-03-14_Wedding/ARW/2025-03-14_Wedding_%1.arw")
                           .arg(i, 6, 10, QLatin1Char('0')),
                       25165824,
                       QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"),
                       QDateTime::fromSecsSinceEpoch(1741944413 + i, Qt::UTC)};
}

QList<LedgerEntry> entries(int count)
{
    QList<LedgerEntry> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(entry(i));
    return list;
}

void write(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the ledger");
    file.write(LedgerWriter::encode(entries(count)));
}

} // namespace SampleLedger
