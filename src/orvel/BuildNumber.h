#pragma once

#include <QString>

// The build this executable is: its version and the commit it was built from ("0.1.0+3f2a9c1"), or the version alone
// when it was built outside a git checkout. Named in the launch log, bug reports and crash reports.
QString buildNumber();
