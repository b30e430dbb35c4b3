#pragma once

#include "stores/Defaults.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

// What Orvel remembers about asking for support.
struct SupportPromptState
{
    std::optional<QDateTime> firstLaunch;
    qint64 successfulOffloads = 0;
    qint64 timesShown = 0;
    std::optional<QDateTime> nextAskDate;
    bool neverAskAgain = false;

    friend bool operator==(const SupportPromptState &, const SupportPromptState &) = default;
};

enum class SupportPromptChoice { support, later, never };

namespace SupportPromptPolicy {
// The state with its first launch set to `now` when it had none.
SupportPromptState launched(SupportPromptState state, const QDateTime &now);
} // namespace SupportPromptPolicy

// The support prompt's state, kept under five keys of the defaults database (none: in memory only). Main thread only.
class SupportPromptStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isShowing READ isShowing WRITE setShowing NOTIFY isShowingChanged)

public:
    using Clock = std::function<QDateTime()>;

    explicit SupportPromptStore(Defaults *defaults, Clock now = {}, QObject *parent = nullptr);

    static constexpr qint64 laterSeconds = 2592000; // 30 days

    bool isShowing() const { return m_isShowing; }
    void setShowing(bool showing);
    const SupportPromptState &state() const { return m_state; }
    void setState(const SupportPromptState &state) { m_state = state; }

    // Applies the user's answer, saves and hides the card. `openTipJar` is called for `support`.
    void choose(SupportPromptChoice choice, const std::function<void()> &openTipJar = {});
    void save();

Q_SIGNALS:
    void isShowingChanged();

private:
    QDateTime now() const;

    Defaults *m_defaults;
    Clock m_now;
    bool m_isShowing = false;
    SupportPromptState m_state;
};
