#include "ui/settings/SettingsText.h"

#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeEnvironment.h"
#include "ui/theme/ThemeWatcher.h"
#include "ui/theme/TextStyles.h"

#include <QHash>
#include <QHBoxLayout>
#include <QPainter>

namespace SettingsText {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(TextStyles::caption());
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

QLabel *header(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyles::headline());
    return label;
}

void makeOrange(QLabel *label)
{
    // A style sheet's colour reaches the placeholder role (a caption's) only at half its alpha, which fades the words
    // halfway into what is behind them; as the window's text they are drawn in the colour itself.
    label->setForegroundRole(QPalette::WindowText);
    const auto paint = [label] {
        const ThemeEnvironment *environment = ThemeEnvironment::of(label);
        const ResolvedTheme theme = environment ? environment->theme() : ResolvedTheme::fallback();
        label->setStyleSheet(QStringLiteral("color: ") + hexColor(theme.warningText()).name() + u';');
    };
    paint();
    // Painted again whenever the label's theme changes or it moves to another window.
    (new ThemeWatcher(label, paint))->setParent(label);
}

QWidget *warning(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *icon = new ToneSymbol(QStringLiteral("exclamationmark.triangle.fill"), 12, row);
    icon->setTone(ToneSymbol::Tone::warning);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *label = caption(text, row);
    label->setObjectName(objectName + QStringLiteral("Text"));
    makeOrange(label);
    layout->addWidget(label, 1);
    return row;
}

QLabel *warningLabel(QWidget *warning)
{
    return warning ? warning->findChild<QLabel *>() : nullptr;
}

} // namespace SettingsText

ToneSymbol::ToneSymbol(const QString &symbol, qreal pixelSize, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_pixelSize(pixelSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToneSymbol::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void ToneSymbol::setTone(Tone tone, QColor color)
{
    m_tone = tone;
    m_color = color;
    // The warning's colour follows the theme, light or dark, and the window the symbol moves to.
    if (tone == Tone::warning && !m_themeWatcher)
        m_themeWatcher = new ThemeWatcher(this, [this] { update(); });
    update();
}

QSize ToneSymbol::sizeHint() const
{
    const int side = int(m_pixelSize + 4);
    return {side, side};
}

void ToneSymbol::paintEvent(QPaintEvent *)
{
    QColor color = m_color;
    switch (m_tone) {
    case Tone::text:
        color = palette().color(QPalette::WindowText);
        break;
    case Tone::secondary:
        color = palette().color(QPalette::PlaceholderText);
        break;
    case Tone::accent:
        color = palette().color(QPalette::Link);
        break;
    case Tone::highlighted:
        color = palette().color(QPalette::HighlightedText);
        break;
    case Tone::fixed:
        break;
    case Tone::warning: {
        // A warning stands out as its words do: the system's orange alone fades into a light window.
        const ThemeEnvironment *environment = ThemeEnvironment::of(this);
        color = hexColor((environment ? environment->theme() : ResolvedTheme::fallback()).warningText());
        break;
    }
    }
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.4f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbol::paint(painter, QRectF(rect()), m_symbol, color, m_pixelSize);
}
