#pragma once

#include <QString>

namespace TreeText {

// The name with a zero-width space after every "_", "-" and ".", so that a long name may wrap there.
QString breakable(const QString &name);

} // namespace TreeText
