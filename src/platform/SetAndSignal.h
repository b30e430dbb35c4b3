#pragma once

#include <QObject>

#include <utility>

// Sets a field that `owner` publishes and emits its change signal, only when the value really changes: a view that
// follows the signal then redraws for a change and never for the same value set again.
template<typename Owner, typename T, typename Value>
void setAndSignal(Owner &owner, T &field, Value &&value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = std::forward<Value>(value);
    Q_EMIT(owner.*changed)();
}
