#pragma once

#include "engine/TemplateToken.h"
#include "ui/onboarding/OnboardingMetrics.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// One braced token drawn as a small coloured capsule; the colour says what kind of value the token fills in.
namespace TokenPill {

struct Colors
{
    QColor fill;
    QColor text;
    friend bool operator==(const Colors &, const Colors &) = default;
};

Colors colors(std::optional<TemplateToken> token, bool dark);
// The pill's size for `label` at `points` canvas points.
QSizeF size(const QString &label, qreal points, const OnboardingMetrics &metrics);
// Draws the pill with its top-left corner at `at`.
void paint(QPainter &painter, QPointF at, const QString &label, std::optional<TemplateToken> token, qreal points,
           const OnboardingMetrics &metrics, bool dark);

} // namespace TokenPill
