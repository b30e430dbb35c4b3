/*
 * Stacks settings forms from vertical layouts: a form holds sections, and a section holds its
 * header, box and footer in that order. Rows all pass through addRow(), which adds the divider and
 * brings up the box; addLabelledRow() only wraps a label and a control and hands the result on.
 * Footers are appended below the box, which the constructor has already placed. finish() comes
 * after the last widget, so that its stretch takes the spare height beneath them.
 */
#include "ui/settings/FormSection.h"

#include "ui/settings/SettingsText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The rounded, faintly filled box that holds a section's rows.
class SectionBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Half a pixel in on each side centres the one-pixel outline on the pixels, so it stays
        // sharp and uncut at the edge: a 100 by 40 box gets a path from 0.5 to 99.5 across and 0.5
        // to 39.5 down.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        QColor fill = palette().color(QPalette::Base);
        painter.fillPath(path, fill);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.1f);
        painter.setPen(QPen(line, 1));
        painter.drawPath(path);
    }
};

} // namespace

FormSection::FormSection(const QString &header, QWidget *parent) : QWidget(parent)
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(6);
    if (!header.isEmpty()) {
        auto *title = SettingsText::header(header, this);
        title->setObjectName(QStringLiteral("sectionHeader"));
        title->setContentsMargins(4, 0, 0, 0);
        m_outer->addWidget(title);
    }
    m_box = new SectionBox(this);
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(12, 6, 12, 6);
    m_rows->setSpacing(6);
    m_outer->addWidget(m_box);
    m_box->hide(); // shown with its first row
}

void FormSection::addRow(QWidget *row)
{
    // The divider comes with the later row, so the first row has none above it and three rows make
    // five layout items.
    if (m_rows->count() > 0) {
        auto *line = new QFrame(m_box);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        // A plain frame draws its line in WindowText, so fading that colour in this frame's own
        // palette fades the line alone.
        QPalette palette = line->palette();
        QColor color = palette.color(QPalette::WindowText);
        color.setAlphaF(0.08f);
        palette.setColor(QPalette::WindowText, color);
        line->setPalette(palette);
        m_rows->addWidget(line);
    }
    m_rows->addWidget(row);
    m_box->show();
}

QWidget *FormSection::addLabelledRow(const QString &label, QWidget *control)
{
    auto *row = new QWidget(m_box);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(label, row);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    layout->addStretch(1);
    layout->addWidget(control);
    addRow(row);
    return row;
}

void FormSection::setFooter(const QString &text)
{
    // footerLabel() is null until this has run; setFooterWidget() leaves it as it is.
    m_footer = SettingsText::caption(text, this);
    m_footer->setObjectName(QStringLiteral("sectionFooter"));
    m_footer->setContentsMargins(4, 0, 4, 0);
    m_outer->addWidget(m_footer);
}

void FormSection::setFooterWidget(QWidget *footer)
{
    m_outer->addWidget(footer);
}

SettingsForm::SettingsForm(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 16, 20, 16);
    m_layout->setSpacing(18);
}

FormSection *SettingsForm::addSection(const QString &header)
{
    auto *section = new FormSection(header, this);
    m_layout->addWidget(section);
    return section;
}

void SettingsForm::addWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
}

void SettingsForm::finish()
{
    m_layout->addStretch(1);
}
