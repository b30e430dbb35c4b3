#pragma once

#include <QString>

// The two texts of a confirmation: its title and the message below it.
struct AlertText
{
    QString title;
    QString message;

    friend bool operator==(const AlertText &, const AlertText &) = default;
};
