/*
 * Builds a wrapping row of buttons, one for each token TemplateTokens lists, and passes a clicked
 * chip's token to the insert callback. Each chip draws itself and knows nothing of the callback;
 * the container makes that connection while it fills the layout. The container keeps no list of
 * its own, so chips() finds the buttons again by their shared object name.
 */
#include "ui/destination/TokenChips.h"

#include "ui/destination/DestinationStyle.h"
#include "ui/destination/FlowLayout.h"
#include "ui/theme/PlainToolTip.h"
#include "ui/theme/ThemeWatcher.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QPainter>

namespace {

class Chip : public QAbstractButton
{
public:
    Chip(TemplateToken token, QWidget *parent) : QAbstractButton(parent), m_theme(this)
    {
        // chips() searches for this exact name, so the two strings must change together.
        setObjectName(QStringLiteral("insertToken"));
        const QString raw = TemplateTokens::rawValue(token);
        setText(u'{' + raw + u'}');
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(12);
        setFont(mono);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(plainToolTip(TemplateTokens::summary(token)));
        setAccessibleName(QStringLiteral("Insert ") + raw + QStringLiteral(" token"));
        setAccessibleDescription(TemplateTokens::summary(token));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Leaves 8 pixels on each side of the text and 3 above and below.
        return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = m_theme.theme().accent();
        // A copy, so the alpha applies to the fill without altering the theme's accent.
        QColor fill = accent;
        fill.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // A radius of half the height rounds the ends into half circles at any font size.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setFont(font());
        // The tint marks the chip; its name reads in the text colour, at full contrast on the tinted fill.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    ThemeWatcher m_theme;
};

} // namespace

TokenChips::TokenChips(std::function<void(TemplateToken)> insert, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tokenChips"));
    auto *flow = new FlowLayout(6, this);
    flow->setContentsMargins(0, 2, 0, 2);
    for (TemplateToken token : TemplateTokens::allCases()) {
        auto *chip = new Chip(token, this);
        // The callback and the token are captured by value, because both the parameter and the
        // loop variable end before a click can arrive.
        connect(chip, &QAbstractButton::clicked, this, [insert, token] { insert(token); });
        flow->addWidget(chip);
    }
}

QList<QAbstractButton *> TokenChips::chips() const
{
    // Chip has no Q_OBJECT macro and so no type of its own for findChildren() to match; the base
    // class together with the name picks the chips out.
    return findChildren<QAbstractButton *>(QStringLiteral("insertToken"));
}
