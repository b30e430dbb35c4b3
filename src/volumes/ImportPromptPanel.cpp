/*
 * Shows a small floating panel asking whether to import a card and hands the answer to a callback.
 * The constructor builds, sizes and places the window without showing it; show() reveals it, and
 * close() hides it and schedules its deletion, after which show() does nothing. The buttons and
 * the Return key only call onChoice, so closing the panel after an answer is up to the owner.
 */
#include "volumes/ImportPromptPanel.h"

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

// The panel's window: a rounded card drawn over a transparent background; Return answers "Import" wherever the focus
// is inside it.
class PanelWindow : public QWidget
{
public:
    // Set by the panel's constructor; while empty, Return is treated like any other key.
    std::function<void()> onReturn;

    PanelWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        // Lets the panel appear without taking the keyboard focus from the window in use.
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Needed for the area outside the rounded corners to show what lies behind.
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("importPromptPanel"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset is half the 0.5 pen width, so the outline stays wholly inside the window and
        // is not clipped.
        const QRectF card = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath shape;
        shape.addRoundedRect(card, cornerRadius, cornerRadius);
        painter.fillPath(shape, palette().window());
        QColor separator = palette().color(QPalette::WindowText);
        separator.setAlphaF(0.18f);
        painter.setPen(QPen(separator, 0.5));
        painter.drawPath(shape);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys arrive here when the focused child leaves them unhandled. An answered Return stops
        // here; the rest goes to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onReturn) {
            onReturn();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

QIcon applicationIcon(const QWidget *widget)
{
    const QIcon icon = QApplication::windowIcon();
    return icon.isNull() ? widget->style()->standardIcon(QStyle::SP_DriveHDIcon) : icon;
}

} // namespace

ImportPromptPanel::ImportPromptPanel(const CardVolume &, const QString &title, int index,
                                     std::function<void(ImportPrompter::Choice)> onChoice)
{
    // The window has no parent, so this object must dispose of it through close(). The widgets
    // made below belong to the window and go with it.
    auto *window = new PanelWindow;
    m_panel = window;
    window->setWindowTitle(title);
    window->setAccessibleName(title);

    auto *icon = new QLabel(window);
    icon->setFixedSize(iconSize, iconSize);
    icon->setPixmap(applicationIcon(window).pixmap(iconSize, iconSize));

    // Card labels are outside input: plain text only, cut to one line.
    m_title = new QLabel(window);
    // By default QLabel detects rich text, so a label containing tags would be rendered as markup.
    m_title->setTextFormat(Qt::PlainText);
    QFont headline = m_title->font();
    headline.setBold(true);
    m_title->setFont(headline);
    // What remains beside the icon: padding 28, icon 40 and spacing 12 leave the width minus 80.
    const int textWidth = width - 2 * padding - iconSize - iconSpacing;
    QString oneLine = title;
    // Line breaks become spaces before the text is measured; one left in would give the label a
    // second line.
    oneLine.replace(u'\n', u' ').replace(u'\r', u' ').replace(QChar::LineSeparator, u' ').replace(QChar::ParagraphSeparator, u' ');
    // Measured with the label's own metrics, so the bold font has to be set before this.
    m_title->setText(m_title->fontMetrics().elidedText(oneLine, Qt::ElideRight, textWidth));

    auto *question = new QLabel(QStringLiteral("Import with Orvel?"), window);
    question->setTextFormat(Qt::PlainText);
    QPalette secondary = question->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    question->setPalette(secondary);

    m_import = new QPushButton(QStringLiteral("Import"), window);
    m_import->setDefault(true);
    m_ignore = new QPushButton(QStringLiteral("Ignore"), window);
    m_dontAsk = new QPushButton(QStringLiteral("Don’t ask for this card"), window);
    m_dontAsk->setFlat(true);
    m_dontAsk->setCursor(Qt::PointingHandCursor);
    QFont caption = m_dontAsk->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_dontAsk->setFont(caption);
    QPalette link = m_dontAsk->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    m_dontAsk->setPalette(link);
    // Multiplying first keeps the integer arithmetic right: a hint of 30 gives 27, whereas 9 / 10
    // on its own would be 0.
    for (QPushButton *button : {m_import, m_ignore})
        button->setFixedHeight(button->sizeHint().height() * 9 / 10);

    // Each lambda holds its own copy of onChoice, so it outlives the constructor's argument. With
    // the window as context, the connections end when it is destroyed.
    QObject::connect(m_import, &QPushButton::clicked, window, [onChoice] { onChoice(ImportPrompter::Choice::importCard); });
    QObject::connect(m_ignore, &QPushButton::clicked, window, [onChoice] { onChoice(ImportPrompter::Choice::ignore); });
    QObject::connect(m_dontAsk, &QPushButton::clicked, window, [onChoice] { onChoice(ImportPrompter::Choice::dontAsk); });
    window->onReturn = [onChoice] { onChoice(ImportPrompter::Choice::importCard); };

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(question);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_import);
    buttons->addWidget(m_ignore);
    buttons->addStretch(1);
    buttons->addWidget(m_dontAsk);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    column->addLayout(texts);
    column->addLayout(buttons);
    auto *row = new QHBoxLayout(window);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(iconSpacing);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(column, 1);

    window->setFixedWidth(width);
    // The layout reports −1 when its height does not depend on its width; the size hint then
    // decides.
    window->setFixedHeight(row->heightForWidth(width) > 0 ? row->heightForWidth(width) : row->sizeHint().height());
    // Comes last because position() reads the window's final width and height.
    position(index);
}

ImportPromptPanel::~ImportPromptPanel()
{
    // Does nothing if the panel was closed before.
    close();
}

void ImportPromptPanel::show()
{
    if (!m_panel)
        return;
    m_panel->show();
    m_panel->raise();
}

void ImportPromptPanel::close()
{
    // The answer that closes a panel comes from one of its own buttons: the window goes once that click is done.
    if (m_panel) {
        // Hiding takes effect at once, while deletion waits for the event loop. Clearing the
        // pointer makes a second close() harmless.
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
}

// Places the panel at the top right of the primary screen's available area, below any panels with
// a lower index. Without a screen it stays where it is.
void ImportPromptPanel::position(int index)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const int w = m_panel->width();
    const int h = m_panel->height();
    // Index 0 sits at the margin. With a height of 100 and a gap of 10, index 2 would sit 220
    // lower. The step uses this panel's own height, so even stacking relies on panels being
    // equally tall.
    m_panel->move(available.x() + available.width() - w - margin, available.y() + margin + index * (h + gap));
}
