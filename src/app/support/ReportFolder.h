#pragma once

#include "platform/Expected.h"

#include <QString>

// The folder that holds a bug report's attachments until the mail program has them. It lies in a per-user private
// place, never under a fixed name in the shared /tmp, where another user could have put a link or a folder of their
// own first: the session's runtime folder ($XDG_RUNTIME_DIR) when it is ours and closed to others, else
// ~/.cache/Orvel (XDG_CACHE_HOME honoured).
namespace ReportFolder {

inline constexpr char folderName[] = "Orvel Bug Report";

// The private place the folder goes in, made when missing; a failure when no such place can be had.
Expected<QString> privateBase();

// `path` is a real folder (not a link), owned by this user, closed to group and others: checked with lstat.
Expected<void> checkPrivate(const QString &path);

// Removes "<base>/Orvel Bug Report" with everything in it (a link there is removed, never followed), then makes it
// again, 0700, and checks it; returns its path.
Expected<QString> recreate(const QString &base);

// Removes "<base>/Orvel Bug Report" with everything in it, if it is there.
void remove(const QString &base);

} // namespace ReportFolder
