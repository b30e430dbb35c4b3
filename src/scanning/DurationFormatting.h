#pragma once

#include <QString>

// The texts of running times: the short-clip threshold in words and a clip's length as minutes and seconds.
namespace DurationFormatting {

// "1 second", "5 seconds": whole seconds, truncated.
QString threshold(double seconds);
// "0:07", "12:34", "1:02:05": rounded down; anything not finite or negative shows as "0:00".
QString shortText(double seconds);

} // namespace DurationFormatting
