#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

// A failure as a value: the sentence to show or log.
struct Failure
{
    QString message;
    friend bool operator==(const Failure &, const Failure &) = default;
};

namespace ExpectedAccess {

// Reading the value of a failure, or the failure of a success, is a programming error. It stops the program in every
// build: carrying on would hand out a value that was never there.
[[noreturn]] inline void misuse(const char *what, const QString &failure)
{
    qFatal("Expected: %s (failure: \"%s\")", what, qUtf8Printable(failure));
}

} // namespace ExpectedAccess

// Either a value or the failure that prevented it. Ask ok() before taking either side: value(), operator* and
// operator-> on a failure, and error() on a success, stop the program.
template<typename T>
class [[nodiscard]] Expected
{
public:
    // Explicit, so that a success is always spelled out (`return Expected{value};`): an Expected<QString> that took
    // a bare QString would turn a returned error sentence into a success without a word from the compiler.
    explicit Expected(T value) : m_value(std::move(value)) {}
    Expected(Failure failure) : m_failure(std::move(failure.message)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const &
    {
        requireValue();
        return *m_value;
    }
    T &value() &
    {
        requireValue();
        return *m_value;
    }
    T &&value() &&
    {
        requireValue();
        return std::move(*m_value);
    }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    const QString &error() const
    {
        if (ok())
            ExpectedAccess::misuse("error() of a success", QString());
        return m_failure;
    }
    // The failure as it came, to pass it on as the failure of another Expected.
    Failure failure() const { return Failure{error()}; }

private:
    void requireValue() const
    {
        if (!ok())
            ExpectedAccess::misuse("value of a failure", m_failure);
    }

    std::optional<T> m_value;
    QString m_failure;
};

template<>
class [[nodiscard]] Expected<void>
{
public:
    Expected() = default;
    Expected(Failure failure) : m_failed(true), m_failure(std::move(failure.message)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }

    const QString &error() const
    {
        if (ok())
            ExpectedAccess::misuse("error() of a success", QString());
        return m_failure;
    }
    Failure failure() const { return Failure{error()}; }

private:
    bool m_failed = false;
    QString m_failure;
};
