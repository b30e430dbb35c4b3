#pragma once

#include <QtGlobal>

#include <optional>

class OffloadSession;

// What the destination must still find room for, for the card on screen: the bytes its run would copy, from when
// the names are first shown until that run ends; none without a card or a plan, and none once its run has ended
// (what was copied is at the destination already, and the run copies nothing more).
std::optional<qint64> spaceNeeded(const OffloadSession *session, bool planShown);
