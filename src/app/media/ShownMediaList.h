#pragma once

#include "app/media/ListScope.h"
#include "scanning/Clip.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class OffloadSession;

// The media list a stage shows, as the parts that act on it and mark its rows read it: the session it is made from,
// which list it is, its items' identifiers in order and each file of the card by its identifier. The media stage
// stands behind it; the selection and the marks hold only this, so that they are built and tested without the rest
// of the stage. Main thread only.
class ShownMediaList
{
public:
    virtual ~ShownMediaList() = default;

    virtual const std::shared_ptr<OffloadSession> &session() const = 0;
    // The session has its files and takes choices on them.
    virtual bool isReady() const = 0;
    virtual ListScope shownScope() const = 0;
    // The shown items' identifiers in their order; makes the list first when it waits to be made.
    virtual const QStringList &order() = 0;
    // A file of the card by its identifier, in whichever list it is.
    virtual std::optional<Clip> clip(const QString &id) const = 0;
    // Whether the planned names wait for a value (the project), as the plan held says; never starts a plan.
    virtual bool placeholderNames() const = 0;
};
