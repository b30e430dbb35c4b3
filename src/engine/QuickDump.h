#pragma once

#include <QString>

// Quick dump offloads without a project name: the templates in force are the user's own with every project token
// taken out, together with the separators that joined it to its neighbours. These work on template text as typed,
// before parsing, and never fail.
namespace QuickDump {

// "_", "-", space and ".": what counts as a separator next to a project token.
const QString &separators();

// One level (or a whole file template) without its project tokens ({project}, {shoot}, any case, with spaces or a
// ":" suffix) and their separators, with separators trimmed from both ends.
QString strip(const QString &level);

// A folder template with every level stripped and the levels that come out empty left out.
QString folderTemplate(const QString &folderTemplate);

} // namespace QuickDump
