// Whether a file was written to since it was stamped, on file systems that keep a file's number and on those that
// number files as they are looked up (FAT, exFAT, FUSE): there a file the kernel forgot comes back with another number,
// which says nothing, and a stamp that compared it would call every such file changed, or take another file for it.
#include "engine/FileStamp.h"

#include <gtest/gtest.h>

namespace {

// statfs's f_type of the file systems a card or a destination comes on.
constexpr qint64 ext4 = 0xEF53;
constexpr qint64 btrfs = 0x9123683E;
constexpr qint64 xfs = 0x58465342;
constexpr qint64 tmpfs = 0x01021994;
constexpr qint64 nfs = 0x6969;
constexpr qint64 msdos = 0x4d44;
constexpr qint64 exfat = 0x2011BAB0;
constexpr qint64 fuse = 0x65735546;

FileStamp stamp(quint64 inode, bool numbersKept)
{
    return FileStamp{2049, inode, 500000, 1700000000'000000000, 1700000100'000000000, numbersKept};
}

} // namespace

TEST(FileStamp, NumbersAreTrustedOnlyWhereTheFileSystemKeepsThem)
{
    const struct
    {
        const char *what;
        qint64 type;
        bool keeps;
    } kinds[] = {
        {"ext4", ext4, true},   {"btrfs", btrfs, true}, {"xfs", xfs, true},     {"tmpfs", tmpfs, true},
        {"nfs", nfs, true},     {"FAT", msdos, false},  {"exFAT", exfat, false}, {"FUSE", fuse, false},
    };
    for (const auto &kind : kinds)
        EXPECT_EQ(FileStamp::keepsNumbersOn(kind.type), kind.keeps) << kind.what;
}

// One file looked at twice, the kernel having forgotten it between: where numbers are not kept it is the same,
// untouched file under another number, and no number makes it the same file as another; where they are kept, another
// number is another file.
TEST(FileStamp, AnotherNumberIsAnotherFileOnlyWhereNumbersAreKept)
{
    for (const bool kept : {true, false}) {
        const FileStamp first = stamp(12, kept);
        const FileStamp again = stamp(97, kept);
        EXPECT_EQ(first == again, !kept) << kept;
        EXPECT_EQ(first == stamp(12, kept), true) << kept;
        EXPECT_EQ(first.sameFile(stamp(12, kept)), kept) << kept << ": one number says one file only where it is kept";
        EXPECT_FALSE(first.sameFile(again)) << kept;
        FileStamp written = first;
        written.changedNsecs += 1;
        EXPECT_FALSE(first == written) << kept << ": a write moves the change time on any file system";
    }
    EXPECT_FALSE(stamp(12, true).sameFile(stamp(12, false))) << "a number from a file system that keeps none";
}
