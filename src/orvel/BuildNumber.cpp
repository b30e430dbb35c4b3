/*
 * Turns the compile-time ORVEL_BUILD string literal into a QString.
 */
#include "orvel/BuildNumber.h"

#include "orvel_build.h"

QString buildNumber()
{
    return QStringLiteral(ORVEL_BUILD);
}
