/*
 * Chooses colours for a token, measures its label and draws the capsule. paint calls size itself,
 * so a caller that lays out with size gets a pill of exactly that extent. Free functions with no
 * state: theme, scale and font size arrive with each call.
 */
#include "ui/onboarding/TokenPill.h"

#include "ui/onboarding/OnboardingPalette.h"

#include <QFontMetricsF>
#include <QPainter>

namespace TokenPill {

// Related tokens share a hue: the date and time parts are one group, and type, card and original
// another. The returned text colour is a starting point, which paint may still adjust for
// legibility.
Colors colors(std::optional<TemplateToken> token, bool dark)
{
    // `light` and `darkOpacity` are the opacities of the same base tint in the two themes: project
    // uses 0.14 in light and 0.22 in dark.
    const auto make = [dark](unsigned base, qreal light, qreal darkOpacity, unsigned lightText, unsigned darkText) {
        return Colors{OnboardingPalette::hex(base, dark ? darkOpacity : light),
                      OnboardingPalette::hex(dark ? darkText : lightText)};
    };
    const Colors neutral{dark ? OnboardingPalette::white(0.08) : OnboardingPalette::black(0.06),
                         OnboardingPalette{dark}.secondaryText()};
    // A label that matches no known token has no value here and gets the grey look; this must come
    // before the dereference below.
    if (!token)
        return neutral;
    switch (*token) {
    case TemplateToken::project: return make(0x5E5CE6, 0.14, 0.22, 0x4B49C8, 0xB4B3FF);
    case TemplateToken::camera: return make(0xFF375F, 0.12, 0.16, 0xD81B4C, 0xFF94AA);
    case TemplateToken::date:
    case TemplateToken::year:
    case TemplateToken::month:
    case TemplateToken::day:
    case TemplateToken::time: return make(0x64D2FF, 0.16, 0.15, 0x0A7FA8, 0x8FDDFF);
    case TemplateToken::type:
    case TemplateToken::card:
    case TemplateToken::original: return make(0x32D74B, 0.14, 0.15, 0x1E8E3E, 0x7BE38E);
    case TemplateToken::seq: return make(0xFFD60A, 0.20, 0.14, 0x9A7A00, 0xFFE15C);
    case TemplateToken::ext: return neutral;
    }
    // Reached only for a value outside the listed cases. With no default label in the switch,
    // compilers can warn when a new token is left out.
    return neutral;
}

QSizeF size(const QString &label, qreal points, const OnboardingMetrics &metrics)
{
    const QFontMetricsF fm(metrics.font(points, QFont::Normal, true));
    // The extra 10 and 4 points become 5 on each side and 2 above and below, because paint centres
    // the label.
    return QSizeF(fm.horizontalAdvance(label) + metrics.px(10), fm.height() + metrics.px(4));
}

void paint(QPainter &painter, QPointF at, const QString &label, std::optional<TemplateToken> token, qreal points,
           const OnboardingMetrics &metrics, bool dark)
{
    const Colors c = colors(token, dark);
    const QRectF r(at, size(label, points, metrics));
    const qreal radius = metrics.px(5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.fill);
    painter.drawRoundedRect(r, radius, radius);
    painter.setFont(metrics.font(points, QFont::Normal, true));
    // The token's own hue, as dark (or light) as it needs to be to read on its tint.
    painter.setPen(OnboardingPalette::readable(c.text, OnboardingPalette{dark}.onPage(c.fill)));
    painter.drawText(r, Qt::AlignCenter, label);
    painter.restore();
}

} // namespace TokenPill
