/*
 * These tests check how the desktop's appearance is read over D-Bus and turned into a colour
 * scheme, an accent, a contrast and a motion setting. The fixture starts a private session bus
 * with one connection for the reader and another for a fake portal, so the real desktop plays no
 * part. A test usually fills in the fake's settings, starts it, lets the reader read once and then
 * sends changes. Signals arrive asynchronously, so flush is needed before checking that something
 * did or didn't happen. The value tests at the end need no bus, as they call the conversion
 * functions directly.
 */
#include "platform/AppearancePortal.h"

#include "FakeAppearancePortal.h"
#include "volumes/PrivateSessionBus.h"
#include "support/HangLimit.h"

#include <gtest/gtest.h>

#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// The portal's own namespace comes first in importance. The two GNOME ones supply contrast and
// motion where the portal's namespace has no such key.
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");

// Each test gets a fresh bus. The bus is declared first, so it is destroyed last, after the
// connections and the portal that use it.
class AppearancePortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so a bus that didn't start is
        // reported as such and not as a string of timeouts.
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        client = bus.connect(QStringLiteral("orvel-client"));
        ASSERT_TRUE(client.isConnected());
    }

    // Not part of SetUp, because tests first fill in the settings or the refusal, and one begins
    // with no portal at all.
    void startPortal()
    {
        serviceConnection = bus.connect(QStringLiteral("orvel-portal"));
        ASSERT_TRUE(portal.registerOn(serviceConnection));
    }

    // Reads once and waits for the answer.
    void readNow(AppearancePortal &reader)
    {
        // The spy is in place before the read starts, so an answer that comes at once is not lost.
        QSignalSpy finished(&reader, &AppearancePortal::readFinished);
        reader.read();
        ASSERT_TRUE(finished.wait(HangLimit::msecs));
    }

    // Messages from one sender arrive in order: once a ping from `from` to the client is answered, every signal that
    // `from` emitted before it has reached the client.
    void flush(const QDBusConnection &from)
    {
        // Addressed to the client's unique bus name, so the ping travels the same way as the
        // signals sent before it.
        QDBusMessage ping = QDBusMessage::createMethodCall(client.baseService(), QStringLiteral("/"),
                                                           QStringLiteral("org.freedesktop.DBus.Peer"),
                                                           QStringLiteral("Ping"));
        QDBusPendingCallWatcher watcher(from.asyncCall(ping));
        ASSERT_TRUE(waitUntil([&] { return watcher.isFinished(); }));
        // The ping's answer may be in before this thread has handled the signals queued for the
        // reader, so pending events are run before the caller checks anything.
        QCoreApplication::processEvents();
    }

    PrivateSessionBus bus;
    // QDBusConnection has no default constructor, so these two hold placeholders until SetUp and
    // startPortal assign the real connections.
    QDBusConnection client{QString()};
    QDBusConnection serviceConnection{QString()};
    FakeAppearancePortal portal;
};

} // namespace

TEST_F(AppearancePortalTest, ReadsTheDesktopsAppearanceFromThePortal)
{
    // The values are unsigned on purpose. The type counts, as the value tests below show with a
    // scheme sent as text.
    portal.settings[appearance] = {{QStringLiteral("color-scheme"), 1u},
                                   {QStringLiteral("contrast"), 1u},
                                   {QStringLiteral("reduced-motion"), 1u}};
    portal.colors[appearance] = {{QStringLiteral("accent-color"), {0.2, 0.5, 1.0}}};
    startPortal();

    AppearancePortal reader(client);
    QSignalSpy changed(&reader, &AppearancePortal::appearanceChanged);
    readNow(reader);

    EXPECT_TRUE(reader.hasRead());
    EXPECT_TRUE(reader.lastError().isEmpty()) << reader.lastError().toStdString();
    // Four settings arrive in one answer and give one signal, not one for each setting.
    EXPECT_EQ(changed.count(), 1);
    DesktopAppearance expected;
    expected.colorScheme = DesktopAppearance::ColorScheme::dark;
    // The other channels are 0.2 × 255 = 51, which is 0x33, and 1.0 × 255 = 255, which is 0xFF.
    expected.accent = 0x3380FF; // 0.5 × 255 = 127.5 rounds up to 0x80
    expected.highContrast = true;
    expected.reducedMotion = true;
    EXPECT_EQ(reader.appearance(), expected);
    // One call asks for all namespaces together.
    ASSERT_EQ(portal.askedFor.size(), 1);
    EXPECT_TRUE(portal.askedFor[0].contains(appearance));
}

TEST_F(AppearancePortalTest, FollowsChangesThatComeFromThePortalOnly)
{
    portal.settings[appearance] = {{QStringLiteral("color-scheme"), 1u}};
    startPortal();
    AppearancePortal reader(client);
    readNow(reader);
    ASSERT_EQ(reader.appearance().colorScheme, DesktopAppearance::ColorScheme::dark);
    // Created after the first read, so the count covers only the changes below.
    QSignalSpy changed(&reader, &AppearancePortal::appearanceChanged);

    // Anyone on the session bus can emit the portal's signal; only the portal's own count.
    QDBusConnection intruder = bus.connect(QStringLiteral("orvel-intruder"));
    // The message has the same path, interface and name as the portal's own. Only the sender
    // differs, so that is what the reader has to go by.
    intruder.send(FakeAppearancePortal::changeSignal(appearance, QStringLiteral("color-scheme"), QDBusVariant(2u)));
    // Without this, a count of zero could just mean that the signal was still on its way.
    flush(intruder);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reader.appearance().colorScheme, DesktopAppearance::ColorScheme::dark);

    portal.change(appearance, QStringLiteral("color-scheme"), 2u);
    portal.changeColor(appearance, QStringLiteral("accent-color"), {1.0, 0.0, 0.0});
    // A setting that changes nothing Orvel uses, and one that repeats the current value, signal nothing.
    portal.change(gnomeInterface, QStringLiteral("font-name"), QStringLiteral("Cantarell 11"));
    portal.change(appearance, QStringLiteral("color-scheme"), 2u);
    flush(serviceConnection);
    // Four signals were sent, but only the new scheme and the new accent changed the result.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(reader.appearance().colorScheme, DesktopAppearance::ColorScheme::light);
    EXPECT_EQ(reader.appearance().accent, std::optional<quint32>(0xFF0000));

    // An accent out of range is no accent.
    portal.changeColor(appearance, QStringLiteral("accent-color"), {-1.0, -1.0, -1.0});
    flush(serviceConnection);
    EXPECT_EQ(reader.appearance().accent, std::nullopt);
}

TEST_F(AppearancePortalTest, WithoutAPortalTheDefaultsStandUntilOneAppears)
{
    AppearancePortal reader(client);
    // The read finishes even when nobody answers to the portal's name. It then counts as read,
    // with an error and the default appearance.
    readNow(reader);
    EXPECT_TRUE(reader.hasRead());
    EXPECT_FALSE(reader.lastError().isEmpty());
    EXPECT_EQ(reader.appearance(), DesktopAppearance());

    // A portal started on demand later is read when it takes its name.
    portal.settings[appearance] = {{QStringLiteral("color-scheme"), 1u}};
    // The spy has to exist before the portal starts, since taking the name is what sets off the
    // new read.
    QSignalSpy changed(&reader, &AppearancePortal::appearanceChanged);
    startPortal();
    ASSERT_TRUE(changed.wait(HangLimit::msecs));
    EXPECT_EQ(reader.appearance().colorScheme, DesktopAppearance::ColorScheme::dark);
    // A read that succeeds clears the error left by the earlier one.
    EXPECT_TRUE(reader.lastError().isEmpty());
}

TEST_F(AppearancePortalTest, APortalThatRefusesLeavesTheDefaults)
{
    // Dark is set so that the defaults below prove the refusal took effect. With no settings the
    // result would look the same either way.
    portal.settings[appearance] = {{QStringLiteral("color-scheme"), 1u}};
    portal.refuse = true;
    startPortal();
    AppearancePortal reader(client);
    readNow(reader);
    // The text is the message of the D-Bus error that the fake sends back.
    EXPECT_EQ(reader.lastError(), QStringLiteral("Not allowed"));
    EXPECT_EQ(reader.appearance(), DesktopAppearance());
}

TEST(AppearancePortalValues, SettingsBecomeTheDesktopsAppearance)
{
    const auto key = &AppearancePortal::settingKey;
    using Scheme = DesktopAppearance::ColorScheme;
    // One line of the table: what the portal published and what should come of it. Fields left out
    // of the expected value keep their defaults.
    struct Case
    {
        const char *name;
        AppearancePortal::Settings settings;
        DesktopAppearance expected;
    };
    // The two halves give 0.5 × 255 = 127.5, rounded up to 128, so teal becomes 0x008080.
    const QVariantList teal{0.0, 0.5, 0.5};
    // Values of the wrong type or out of range count as not set. A key in the portal's namespace
    // beats GNOME's merely by being there: a contrast of 0 still overrides a high-contrast setting
    // of true.
    const QList<Case> cases{
        {"nothing published", {}, {}},
        {"no preference", {{key(appearance, QStringLiteral("color-scheme")), 0u}}, {}},
        {"prefers dark", {{key(appearance, QStringLiteral("color-scheme")), 1u}}, {Scheme::dark}},
        {"prefers light", {{key(appearance, QStringLiteral("color-scheme")), 2u}}, {Scheme::light}},
        {"unknown scheme", {{key(appearance, QStringLiteral("color-scheme")), 7u}}, {}},
        {"scheme of the wrong type", {{key(appearance, QStringLiteral("color-scheme")), QStringLiteral("1")}}, {}},
        {"accent", {{key(appearance, QStringLiteral("accent-color")), teal}}, {Scheme::noPreference, 0x008080}},
        {"accent above 1", {{key(appearance, QStringLiteral("accent-color")), QVariantList{1.2, 0.0, 0.0}}}, {}},
        {"accent not a number",
         {{key(appearance, QStringLiteral("accent-color")), QVariantList{std::nan(""), 0.0, 0.0}}}, {}},
        {"higher contrast", {{key(appearance, QStringLiteral("contrast")), 1u}}, {.highContrast = true}},
        {"GNOME's high contrast when the portal has no contrast",
         {{key(gnomeA11y, QStringLiteral("high-contrast")), true}}, {.highContrast = true}},
        {"the portal's contrast wins over GNOME's",
         {{key(appearance, QStringLiteral("contrast")), 0u}, {key(gnomeA11y, QStringLiteral("high-contrast")), true}},
         {}},
        {"reduced motion", {{key(appearance, QStringLiteral("reduced-motion")), 1u}}, {.reducedMotion = true}},
        {"GNOME's animations off", {{key(gnomeInterface, QStringLiteral("enable-animations")), false}},
         {.reducedMotion = true}},
        {"GNOME's animations on", {{key(gnomeInterface, QStringLiteral("enable-animations")), true}}, {}},
        {"the portal's reduced motion wins over GNOME's",
         {{key(appearance, QStringLiteral("reduced-motion")), 0u},
          {key(gnomeInterface, QStringLiteral("enable-animations")), false}},
         {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppearancePortal::appearanceFrom(c.settings), c.expected) << c.name;
}

TEST(AppearancePortalValues, AccentChannelsRoundHalvesAwayFromZero)
{
    EXPECT_EQ(DesktopAppearanceValues::accent(1.0, 0.5, 0.0), std::optional<quint32>(0xFF8000));
    // This channel comes to exactly half a step: 0.5 / 255 × 255 = 0.5, which rounds up to 1.
    EXPECT_EQ(DesktopAppearanceValues::accent(0.0, 0.0, 1.0 / 255.0 * 0.5), std::optional<quint32>(0x000001));
    // One channel below zero drops the whole accent. It is not clamped to 0, which would give
    // black.
    EXPECT_EQ(DesktopAppearanceValues::accent(0.0, -0.01, 0.0), std::nullopt);
}
