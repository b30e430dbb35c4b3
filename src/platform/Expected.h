#pragma once

#include <QString>

#include <optional>
#include <utility>

// A failure as a value: the sentence to show or log.
struct Failure
{
    QString message;
    friend bool operator==(const Failure &, const Failure &) = default;
};

// Either a value or the failure that prevented it.
template<typename T>
class Expected
{
public:
    Expected(T value) : m_value(std::move(value)) {}
    Expected(Failure failure) : m_failure(std::move(failure.message)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }
    const QString &error() const { return m_failure; }

private:
    std::optional<T> m_value;
    QString m_failure;
};

template<>
class Expected<void>
{
public:
    Expected() = default;
    Expected(Failure failure) : m_failed(true), m_failure(std::move(failure.message)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_failure; }

private:
    bool m_failed = false;
    QString m_failure;
};
