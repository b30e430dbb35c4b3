/*
 * Builds a small frameless card that floats above other windows, asks one question and passes the
 * answer to a callback. The constructor does the whole setup: it creates the labels and buttons,
 * wires each button to its choice, fixes the size and then places the card on the primary screen
 * by its index in the stack. The Return and Enter keys lead to the same callback as the Import
 * button. The handlers here only report the choice and do not hide or close the card.
 */
#include "ui/prompt/ImportPromptPanel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int padding = 14;
constexpr int iconSize = 40;
constexpr int iconSpacing = 12;
constexpr qreal cornerRadius = 14.0;

// Falls back to the style's drive icon when the application has set no window icon, so the icon
// label is not left blank.
QIcon applicationIcon(const QWidget *widget)
{
    const QIcon icon = QApplication::windowIcon();
    return icon.isNull() ? widget->style()->standardIcon(QStyle::SP_DriveHDIcon) : icon;
}

} // namespace

ImportPromptPanel::ImportPromptPanel(const QString &title, int index, ImportPromptPresenter::Answer onChoice)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_onChoice(std::move(onChoice))
{
    using Choice = ImportPromptPresenter::Choice;
    // Showing the card must not take keyboard focus from whatever the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Lets the desktop show through outside the rounded corners that paintEvent draws.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("importPromptPanel"));
    // The window title and accessible name keep the full text; only the visible label is
    // shortened.
    setWindowTitle(title);
    setAccessibleName(title);

    auto *icon = new QLabel(this);
    icon->setFixedSize(iconSize, iconSize);
    icon->setPixmap(applicationIcon(this).pixmap(iconSize, iconSize));

    // Card labels are outside input: plain text only, cut to one line.
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    QFont headline = m_title->font();
    headline.setBold(true);
    // The bold font has to be set before the text is measured below, as bold letters are wider.
    m_title->setFont(headline);
    // What remains beside the icon: panelWidth less 28 of padding, 40 of icon and 12 of spacing,
    // so panelWidth − 80.
    const int textWidth = panelWidth - 2 * padding - iconSize - iconSpacing;
    QString oneLine = title;
    // Even plain text breaks at these characters, so each becomes a space before the line is
    // measured and elided.
    oneLine.replace(u'\n', u' ').replace(u'\r', u' ').replace(QChar::LineSeparator, u' ').replace(QChar::ParagraphSeparator, u' ');
    m_title->setText(m_title->fontMetrics().elidedText(oneLine, Qt::ElideRight, textWidth));

    auto *question = new QLabel(QStringLiteral("Import with Orvel?"), this);
    question->setTextFormat(Qt::PlainText);
    QPalette secondary = question->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    question->setPalette(secondary);

    m_import = new QPushButton(QStringLiteral("Import"), this);
    m_import->setDefault(true);
    m_ignore = new QPushButton(QStringLiteral("Ignore"), this);
    m_dontAsk = new QPushButton(QStringLiteral("Don’t ask for this card"), this);
    m_dontAsk->setFlat(true);
    m_dontAsk->setCursor(Qt::PointingHandCursor);
    QFont caption = m_dontAsk->font();
    // A 10-point font becomes 8.5.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_dontAsk->setFont(caption);
    QPalette link = m_dontAsk->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    m_dontAsk->setPalette(link);
    for (QPushButton *button : {m_import, m_ignore})
        button->setFixedHeight(button->sizeHint().height() * 9 / 10);

    // `onChoice` must be callable, since it is invoked without a check here and in keyPressEvent.
    connect(m_import, &QPushButton::clicked, this, [this] { m_onChoice(Choice::importCard); });
    connect(m_ignore, &QPushButton::clicked, this, [this] { m_onChoice(Choice::ignore); });
    connect(m_dontAsk, &QPushButton::clicked, this, [this] { m_onChoice(Choice::dontAsk); });

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(question);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_import);
    buttons->addWidget(m_ignore);
    buttons->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addLayout(texts);
    column->addLayout(buttons);
    // A line of its own: beside the two buttons the desktop's wider fonts would cut it short.
    column->addWidget(m_dontAsk, 0, Qt::AlignLeading);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(iconSpacing);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(column, 1);

    setFixedWidth(panelWidth);
    // heightForWidth returns −1 when nothing in the layout depends on the width; the plain size
    // hint is used then.
    setFixedHeight(row->heightForWidth(panelWidth) > 0 ? row->heightForWidth(panelWidth) : row->sizeHint().height());
    // Comes last because the placement uses the final width and height.
    position(index);
}

// A rounded card drawn over a transparent background.
void ImportPromptPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half of the 0.5 pen, so the outline lies wholly inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(shape, palette().window());
    QColor separator = palette().color(QPalette::WindowText);
    separator.setAlphaF(0.18f);
    painter.setPen(QPen(separator, 0.5));
    painter.drawPath(shape);
}

void ImportPromptPanel::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget lacks QDialog's handling of the default button, so the card answers these
    // keys itself when they reach it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_onChoice(ImportPromptPresenter::Choice::importCard);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImportPromptPanel::position(int index)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the card keeps whatever position it has.
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Index 0 sits at the top right and higher ones go below. With a height of 100 and a gap of
    // 10, index 2 lies 220 lower than index 0. The step uses this card's own height, so even
    // stacking relies on all cards being equally tall.
    move(available.x() + available.width() - width() - screenMargin,
         available.y() + screenMargin + index * (height() + stackGap));
}
