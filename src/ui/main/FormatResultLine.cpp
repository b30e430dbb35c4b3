/*
 * Shows how the last format ended, as a symbol beside a line of text. The model's changed() signal
 * and the theme callback both run refresh(), which reads the result from the model's format state
 * again and sets colour, glyph, words and visibility from it, so nothing carries over from an
 * earlier result.
 */
#include "ui/main/FormatResultLine.h"

#include "app/MainWindowModel.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SystemColors.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QColor orange(bool dark)
{
    return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
}

} // namespace

FormatResultLine::FormatResultLine(MainWindowModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_symbol(new QLabel(this)), m_text(new QLabel(this)),
      m_theme(this, [this] { refresh(); })
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(m_symbol);
    layout->addWidget(m_text, 1);
    m_symbol->setTextFormat(Qt::PlainText);
    m_symbol->setAccessibleName(QString());
    // The failure message comes from the system and the card's name from its label: never markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(&m_model, &MainWindowModel::changed, this, &FormatResultLine::refresh);
    refresh();
}

void FormatResultLine::refresh()
{
    m_result = CardStage::formatResult(m_model.formatState());
    const bool dark = m_theme.theme().isDark;
    // Whatever is not a failure takes the success look, including no result at all, which the last
    // step hides.
    const QColor color = m_result.kind == CardStage::FormatResult::failed ? orange(dark) : SystemColors::green(dark);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
    m_symbol->setPalette(palette);
    // Sized from the pixels the font resolves to, so a font set in points works too: text at 13
    // pixels gets a symbol font of 15.
    m_symbol->setFont(Symbol::font(fontInfo().pixelSize() + 2));
    m_symbol->setText(Symbol::glyph(m_result.kind == CardStage::FormatResult::failed
                                        ? QStringLiteral("exclamationmark.triangle")
                                        : QStringLiteral("checkmark.circle.fill")));
    m_text->setText(m_result.text);
    setVisible(m_result.kind != CardStage::FormatResult::none);
}
