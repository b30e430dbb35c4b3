/*
 * Loads the support prompt's state from the defaults when constructed, keeps it in memory and
 * writes it back on save. Changes made through setState stay in memory until save is called,
 * whereas choose saves by itself. Without a defaults object the state starts from its initial
 * values and save does nothing. The injected clock supplies both the first launch and the time of
 * an answer.
 */
#include "app/support/SupportPromptStore.h"
#include "stores/SettingKeys.h"

namespace {

namespace Key {
const QString firstLaunch = QString::fromLatin1(SettingKeys::supportPromptFirstLaunch);
const QString successfulOffloads = QString::fromLatin1(SettingKeys::supportPromptSuccessfulOffloads);
const QString timesShown = QString::fromLatin1(SettingKeys::supportPromptTimesShown);
const QString nextAskDate = QString::fromLatin1(SettingKeys::supportPromptNextAskDate);
const QString neverAskAgain = QString::fromLatin1(SettingKeys::supportPromptNeverAskAgain);
} // namespace Key

std::optional<QDateTime> storedDate(const Defaults &defaults, const QString &key)
{
    const QVariant value = defaults.object(key);
    // The type is tested first because QVariant would also convert a string to a date. A wrong
    // type or an invalid date counts as nothing stored.
    if (value.metaType().id() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

} // namespace

SupportPromptState SupportPromptPolicy::launched(SupportPromptState state, const QDateTime &now)
{
    // An existing date is kept, otherwise each start would begin the waiting time again.
    if (!state.firstLaunch)
        state.firstLaunch = now;
    return state;
}

SupportPromptStore::SupportPromptStore(Defaults *defaults, Clock now, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_now(std::move(now))
{
    SupportPromptState loaded;
    if (m_defaults) {
        loaded.firstLaunch = storedDate(*m_defaults, Key::firstLaunch);
        loaded.successfulOffloads = m_defaults->storedInteger(Key::successfulOffloads).value_or(0);
        loaded.timesShown = m_defaults->storedInteger(Key::timesShown).value_or(0);
        loaded.nextAskDate = storedDate(*m_defaults, Key::nextAskDate);
        loaded.neverAskAgain = m_defaults->storedBool(Key::neverAskAgain).value_or(false);
    }
    // The first launch reaches the database with the next save, not now.
    m_state = SupportPromptPolicy::launched(loaded, this->now());
}

QDateTime SupportPromptStore::now() const
{
    // An empty clock falls back to the current time in UTC.
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

void SupportPromptStore::setShowing(bool showing)
{
    // Setting the same value again emits nothing, so listeners hear only real changes.
    if (showing == m_isShowing)
        return;
    m_isShowing = showing;
    Q_EMIT isShowingChanged();
}

void SupportPromptStore::save()
{
    if (!m_defaults)
        return;
    // An unset date is passed on as an invalid QVariant, which storedDate would read as no date.
    const auto date = [](const std::optional<QDateTime> &value) { return value ? QVariant(*value) : QVariant(); };
    m_defaults->setObject(Key::firstLaunch, date(m_state.firstLaunch));
    m_defaults->setInteger(Key::successfulOffloads, m_state.successfulOffloads);
    m_defaults->setInteger(Key::timesShown, m_state.timesShown);
    m_defaults->setObject(Key::nextAskDate, date(m_state.nextAskDate));
    m_defaults->setBool(Key::neverAskAgain, m_state.neverAskAgain);
}

void SupportPromptStore::choose(SupportPromptChoice choice, const std::function<void()> &openTipJar)
{
    const QDateTime answeredAt = now();
    // An answer on 1 March at noon UTC moves the next date to 31 March at noon UTC. The other two
    // choices both end the asking for good.
    if (choice == SupportPromptChoice::later)
        m_state.nextAskDate = answeredAt.addSecs(laterSeconds);
    else
        m_state.neverAskAgain = true;
    // Saving and hiding come before the callback, so the answer is already stored when openTipJar
    // runs.
    save();
    setShowing(false);
    if (choice == SupportPromptChoice::support && openTipJar)
        openTipJar();
}
