#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// A symbol above a line of text, centred: the media stage's placeholder and the empty card's notice. It takes the
// labels it is given (`text` may be null) and draws the symbol above `title`.
class SymbolNotice : public QWidget
{
public:
    SymbolNotice(QString symbol, QLabel *title, QLabel *text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QLabel *m_anchor = nullptr;
};
