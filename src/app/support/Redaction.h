#pragma once

#include <QString>
#include <QStringList>

// Takes file paths out of text that leaves the machine in a bug report: log lines and crash reports. A path names
// files, cards, drives and the user, so each one becomes "<path>".
namespace Redaction {

// The home folder (when it is at least two characters long) becomes "~" wherever it stands as a whole path: followed
// by "/" or by anything that cannot continue a folder's name. "/home/al" leaves "/home/alice" alone.
QString shortenHome(const QString &text, const QString &home);

// Every path that starts with "~/" or under a top-level folder that holds users' or devices' files (/home, /root,
// /media, /run (and so /run/media), /mnt, /srv, /tmp, /var) becomes "<path>".
//
// An unquoted path ends before the first comma, colon, semicolon, bracket, parenthesis, double quote or line feed; an
// apostrophe ends it only where no letter or digit follows ("Bob's clip.mov" is one name). A path that opens right
// after a quote (" ' “ ‘) runs to the matching closing quote, one followed by the end of the line or by a space or
// one of the delimiters above and not escaped by a backslash, so that quotes and brackets inside a quoted name do not
// let its end slip out.
QString replacePaths(const QString &text);

// Both, in that order.
QString redact(const QString &text, const QString &home);

// Every one of `names` (card and drive names, which log lines and messages also name outside a path) becomes
// "<name>" where it names the card, as a whole word (not inside a longer word):
// - inside quotes (" ' “ ” ‘ ’: a notification's title, a name a message quotes, a string the log quoted), compared
//   without regard to case;
// - alone on its line (a crash report's string);
// - as the value of a field that logs a label ("label=", "name=", "card=", "drive=", "volume=", or with ": "),
//   compared without regard to case;
// - anywhere else only when it cannot be an ordinary word of a sentence, and as written: a name of several words or
//   with a digit or mark ("EOS_DIGITAL", "Bob's Card"), or in capitals or mixed case ("SD", "iPad"). A card named
//   "Card", "App" or "Offload" leaves "Card inserted" or "The offload finished" alone.
// Longer names go first, so a name that holds a shorter one is taken whole. Names of one character are left alone:
// they would take letters out of every word.
QString replaceNames(const QString &text, const QStringList &names);

} // namespace Redaction
