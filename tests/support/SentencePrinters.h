#pragma once

#include "app/cards/FormatState.h"
#include "engine/DiskEraser.h"
#include "engine/FormatOutcome.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <ostream>

// How GoogleTest prints the results that carry the user's sentence, so that a failed comparison says why the card was
// not erased rather than showing the value's bytes. GoogleTest finds these by argument-dependent lookup, and these
// types live in the global namespace: every test file that compares one of them includes this header, or the program
// may print it as bytes after all (each file's printer is its own, and the linker keeps one).
namespace SentencePrinters {

template<std::size_t size>
void kind(const char *const (&names)[size], int kind, std::ostream *out)
{
    if (kind >= 0 && std::size_t(kind) < size)
        *out << names[kind];
    else
        *out << "kind " << kind;
}

inline void quoted(const QString &text, std::ostream *out)
{
    *out << "\u201c" << text.toStdString() << "\u201d";
}

inline void mountedAt(const std::optional<QString> &mountPoint, std::ostream *out)
{
    *out << ", mounted ";
    if (mountPoint)
        *out << "at " << mountPoint->toStdString();
    else
        *out << "nowhere known";
}

} // namespace SentencePrinters

inline void PrintTo(FormatState::Kind kind, std::ostream *out)
{
    SentencePrinters::kind({"idle", "formatting", "formatted", "failed"}, kind, out);
}

inline void PrintTo(const FormatState &state, std::ostream *out)
{
    *out << "FormatState ";
    PrintTo(state.kind, out);
    if (state.kind == FormatState::idle && state.text.isEmpty())
        return;
    *out << ' ';
    SentencePrinters::quoted(state.text, out);
    if (state.compared != 0 || state.comparing != 0)
        *out << ", compared " << state.compared << " of " << state.comparing;
}

inline void PrintTo(FormatOutcome::Kind kind, std::ostream *out)
{
    SentencePrinters::kind({"formatted", "refused", "failed"}, kind, out);
}

inline void PrintTo(const FormatOutcome &outcome, std::ostream *out)
{
    *out << "FormatOutcome ";
    PrintTo(outcome.kind, out);
    if (outcome.kind == FormatOutcome::formatted || !outcome.name.isEmpty()) {
        *out << " as ";
        SentencePrinters::quoted(outcome.name, out);
        SentencePrinters::mountedAt(outcome.mountPoint, out);
    }
    if (outcome.kind != FormatOutcome::formatted || !outcome.text.isEmpty()) {
        *out << ": ";
        SentencePrinters::quoted(outcome.text, out);
    }
    if (outcome.anotherCard)
        *out << " (another card)";
}

inline void PrintTo(const CardLeft &left, std::ostream *out)
{
    SentencePrinters::kind({"as the user had it", "read-only", "unmounted"}, left.kind, out);
    if (!left.mountPoint.isEmpty())
        *out << " at " << left.mountPoint.toStdString();
    if (left.busy)
        *out << " (busy)";
    if (!left.why.isEmpty()) {
        *out << ": ";
        SentencePrinters::quoted(left.why, out);
    }
}

inline void PrintTo(EraseResult::Kind kind, std::ostream *out)
{
    SentencePrinters::kind({"erased", "moved", "anotherCard", "busy", "twin", "refused", "notHeld", "stopped", "notRun",
                            "failed"},
                           kind, out);
}

inline void PrintTo(const EraseResult &result, std::ostream *out)
{
    *out << "EraseResult ";
    PrintTo(result.kind, out);
    if (result.kind == EraseResult::erased || result.mountPoint)
        SentencePrinters::mountedAt(result.mountPoint, out);
    if (result.kind != EraseResult::erased || !result.text.isEmpty()) {
        *out << ": ";
        SentencePrinters::quoted(result.text, out);
    }
    if (result.left.kind != CardLeft::asTheUserHadIt) {
        *out << ", left ";
        PrintTo(result.left, out);
    }
}
