#pragma once

class QTemporaryDir;

// How every benchmark program runs and ends. It ends as Orvel does: it waits, within a bound, for the background work
// its benchmarks left running (a plan, a decode, a save), then leaves without taking anything apart, since a thread
// whose job has just ended still reads the libraries' statics (time zones, locales) as it goes.
namespace BenchmarkRun {

// Runs the benchmarks the command line names, then ends the program with the status of the run. Never returns.
[[noreturn]] void runAndLeave(int argc, char **argv);

// A sample folder kept from one benchmark to the next (a static one) is removed as the program ends, once nothing in
// the background reads it any more: the end runs no destructor that would.
void removeAtEnd(QTemporaryDir &folder);

} // namespace BenchmarkRun
