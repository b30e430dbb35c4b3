#include "support/BenchmarkRun.h"

// The main() of a benchmark program that needs no application object.
int main(int argc, char **argv)
{
    BenchmarkRun::runAndLeave(argc, argv);
}
