#include "app/support/Redaction.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *home;
    const char *text;
    const char *expected;
};

TEST(Redaction, TakesOutEveryPathThatNamesAUserAFileACardOrADrive)
{
    const Case cases[] = {
        // The home folder only as a whole path component.
        {"/home/al", "/home/al/Movies/a.mov", "<path>"},
        {"/home/al", "/home/alice/x.mov", "<path>"},
        {"/home/al", "opened /home/alice/x.mov, then stopped", "opened <path>, then stopped"},
        {"/home/al", "home is /home/al", "home is ~"},
        // A dot can go on a name ("/home/al.old"): not the home folder, but still a path under /home.
        {"/home/al", "home is /home/al.old", "home is <path>"},
        {"/home/al/", "/home/al/x", "<path>"},
        // A one-character home (the root) is never replaced.
        {"/", "/usr/lib/x.so", "/usr/lib/x.so"},
        // Cards and drives.
        {"/home/al", "Card inserted: /media/al/CARD/DCIM/A001.MOV", "Card inserted: <path>"},
        {"/home/al", "mounted at /run/media/al/EOS_DIGITAL, 3 files", "mounted at <path>, 3 files"},
        {"/home/al", "/mnt/backup/Project X/a.mov: copied", "<path>: copied"},
        {"/home/al", "/srv/media/clip.mov", "<path>"},
        {"/home/al", "/tmp/orvel/x", "<path>"},
        {"/home/al", "/var/lib/x (busy)", "<path>(busy)"},
        // Names with spaces run up to the next delimiter; what follows stays.
        {"/home/al", "failed: /media/al/My Card/Clip 1 (2).mov", "failed: <path>(2).mov"},
        {"/home/al", "/media/al/CARD/a.mov,b", "<path>,b"},
        // An apostrophe inside a name is part of it.
        {"/home/al", "/media/al/CARD/Bob's clip.mov", "<path>"},
        // A quoted path runs to its closing quote, whatever quotes, brackets or commas it holds.
        {"/home/al", "open \"/media/al/A 'B' (C), D.mov\" failed", "open \"<path>\" failed"},
        {"/home/al", "open '/media/al/Bob's clip.mov' failed", "open '<path>' failed"},
        {"/home/al", "eject “/media/al/CARD”: busy", "eject “<path>”: busy"},
        {"/home/al", "open \"/media/al/a\\\"b.mov\"", "open \"<path>\""},
        // Elsewhere nothing changes.
        {"/home/al", "/usr/share/orvel/x", "/usr/share/orvel/x"},
        {"/home/al", "word tmp/x and /tmpfile", "word tmp/x and /tmpfile"},
        {"/home/al", "/opt/data/tmp/secret.mov", "/opt/data<path>"},
        {"/home/al", "~ alone", "~ alone"},
        {"/home/al", "~/Videos/a.mov", "<path>"},
        // Each line on its own.
        {"/home/al", "/media/al/A\n/media/al/B", "<path>\n<path>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Redaction::redact(QString::fromUtf8(c.text), QString::fromUtf8(c.home)),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(Redaction, TheHomeFolderIsShortenedOnlyWhereItEndsAName)
{
    EXPECT_EQ(Redaction::shortenHome(QStringLiteral("/home/al/x /home/alice /home/al"), QStringLiteral("/home/al")),
              QStringLiteral("~/x /home/alice ~"));
    EXPECT_EQ(Redaction::shortenHome(QStringLiteral("/x/y"), QStringLiteral("/")), QStringLiteral("/x/y"));
}

TEST(Redaction, CardAndDriveNamesGoWhereverTheyStandAsWholeWords)
{
    const QStringList names{QStringLiteral("EOS_DIGITAL"), QStringLiteral("Bob's Card"), QStringLiteral("A"),
                            QStringLiteral("SD"), QStringLiteral("SD Backup")};
    struct Case
    {
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {"Posted the notification \"Import eos_digital?\"", "Posted the notification \"Import <name>?\""},
        {"Couldn’t eject Bob's Card: busy", "Couldn’t eject <name>: busy"},
        {"SD Backup and SD and SDXC", "<name> and <name> and SDXC"},
        {"A card", "A card"},
        {"EOS_DIGITAL2 stays", "EOS_DIGITAL2 stays"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Redaction::replaceNames(QString::fromUtf8(c.text), names), QString::fromUtf8(c.expected)) << c.text;
}

// A card named like an ordinary word ("Card", "App", "Offload") is taken out where the line names the card, and
// nowhere else: the sentences around it stay readable.
TEST(Redaction, ANameThatIsAlsoAWordGoesOnlyWhereItNamesTheCard)
{
    const QStringList names{QStringLiteral("Card"), QStringLiteral("App"), QStringLiteral("Offload"),
                            QStringLiteral("EOS_DIGITAL"), QStringLiteral("Bob’s Card")};
    struct Case
    {
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        // Ordinary words of a sentence stay.
        {"Card inserted: <path>, new mount 1, Orvel frontmost 0", "Card inserted: <path>, new mount 1, Orvel frontmost 0"},
        {"The offload did not end before quitting", "The offload did not end before quitting"},
        {"Offload finished: 12 copied, 0 failed", "Offload finished: 12 copied, 0 failed"},
        {"No prompt: Orvel is in front, the card is selected", "No prompt: Orvel is in front, the card is selected"},
        {"App launched; card reader found", "App launched; card reader found"},
        {"Couldn’t eject the card: busy", "Couldn’t eject the card: busy"},
        {"Cardiff and Apps stay", "Cardiff and Apps stay"},
        // Where the line names the card: quoted names and titles, label fields.
        {"Posted the notification \"Import Card?\"", "Posted the notification \"Import <name>?\""},
        {"The card “offload” was formatted", "The card “<name>” was formatted"},
        {"Renamed ‘App’ to ‘Bob’s Card’", "Renamed ‘<name>’ to ‘<name>’"},
        {"Couldn't take over 'Card' from the earlier product", "Couldn't take over '<name>' from the earlier product"},
        {"Mounted label=Card uuid=1234", "Mounted label=<name> uuid=1234"},
        {"Volume name: App, size 64 GB", "Volume name: <name>, size 64 GB"},
        {"#3 0x55 in read()\n  Offload \n#4 0x56", "#3 0x55 in read()\n  <name> \n#4 0x56"},
        // A name that cannot be a word goes wherever it stands, as written.
        {"Reading EOS_DIGITAL: 120 files", "Reading <name>: 120 files"},
        {"Couldn’t eject Bob’s Card: busy", "Couldn’t eject <name>: busy"},
        {"eos_digital in lower case is not the name as written", "eos_digital in lower case is not the name as written"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Redaction::replaceNames(QString::fromUtf8(c.text), names), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace
