#pragma once

#include <QToolButton>

class QStyleOptionToolButton;

// One segment of a segmented control, with words, a symbol or both. The chosen segment is filled with the accent
// (the palette's highlight, which ThemeControlTint keeps in the theme's accent) under its highlighted text colour;
// the others lie on the field colour, lighter than the accent in light and darker in dark, so that the chosen one
// stands out from them in either appearance. Both are painted from the palette at every paint, and the symbol is
// drawn again in both inks whenever the palette changes, so a switch of appearance repaints them.
class SegmentButton : public QToolButton
{
    Q_OBJECT

public:
    explicit SegmentButton(QWidget *parent = nullptr);

    // Shows the named symbol, `pixelSize` high.
    void setSymbol(const QString &symbolName, int pixelSize);
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();
    QRect contentRect(const QStyleOptionToolButton &option) const;

    QString m_symbol;
    int m_symbolSize = 14;
};
