#pragma once

#include <QString>
#include <QWidget>

// A symbol with a line or two under it: files without a preview, sound, and files that could not be read.
class MediaMessagePane : public QWidget
{
public:
    using QWidget::QWidget;

    void setMessage(const QString &symbol, const QString &title, const QString &explanation);
    const QString &title() const { return m_title; }
    // The title and the explanation as one sentence, as a screen reader says them.
    QString sentence() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_explanation;
};
