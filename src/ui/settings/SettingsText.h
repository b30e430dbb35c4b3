#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

class ThemeWatcher;

// The small pieces of text every settings pane uses, always plain text: captions under controls and sections,
// section headers, orange warnings with their symbol, and symbols drawn from the icon font.
namespace SettingsText {

// The caption font in the secondary colour, wrapping onto as many lines as it needs.
QLabel *caption(const QString &text, QWidget *parent = nullptr);
QLabel *header(const QString &text, QWidget *parent = nullptr);
// Draws `label`'s text in the theme's readable orange, light or dark, whatever palette the theme hands down later.
void makeOrange(QLabel *label);
// A row of the "exclamationmark.triangle.fill" symbol and a caption in orange; the label is named `objectName`.
QWidget *warning(const QString &text, const QString &objectName, QWidget *parent = nullptr);
// The label of a warning() row.
QLabel *warningLabel(QWidget *warning);

} // namespace SettingsText

// One symbol of the icon font, in a fixed colour or (when none is given) the palette's text or accent colour, or the
// theme's readable warning orange, light or dark.
class ToneSymbol : public QWidget
{
    Q_OBJECT

public:
    enum class Tone { text, secondary, accent, highlighted, fixed, warning };

    ToneSymbol(const QString &symbol, qreal pixelSize, QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setTone(Tone tone, QColor color = {});
    Tone tone() const { return m_tone; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    qreal m_pixelSize;
    Tone m_tone = Tone::text;
    QColor m_color;
    ThemeWatcher *m_themeWatcher = nullptr;
};
