#pragma once

#include <QString>

// Turns the project, camera and card names a user types into compact values for file names.
namespace Renamer {

// The length the application gives the names it puts into a naming context.
inline constexpr int maxNameLength = 60;

// One word in capitalised form: letters of any script and ASCII digits are kept, hyphens too, everything else is
// dropped and capitalises the letter that follows ("sony a7S III" gives "SonyA7SIII"). Hyphens at either end go;
// the result is cut to maxLength user-perceived characters and may be empty.
QString sanitizeName(const QString &name, int maxLength = maxNameLength);

} // namespace Renamer
