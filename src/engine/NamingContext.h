#pragma once

#include <QString>

// The names that fill the tokens not taken from the file itself. Any of them may be empty.
struct NamingContext
{
    QString project;
    QString camera;
    QString card;

    // For previews: an empty name becomes "Project", "Camera" or "Card". A name of spaces is not empty.
    NamingContext fillingBlanks() const
    {
        return {project.isEmpty() ? QStringLiteral("Project") : project,
                camera.isEmpty() ? QStringLiteral("Camera") : camera, card.isEmpty() ? QStringLiteral("Card") : card};
    }

    friend bool operator==(const NamingContext &, const NamingContext &) = default;
};
