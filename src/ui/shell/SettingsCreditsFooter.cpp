#include "ui/shell/SettingsCreditsFooter.h"

#include "app/Support.h"
#include "ui/theme/TextStyles.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// A middle dot that is only drawn: it has no text for assistive technology to read.
class DotSeparator : public QWidget
{
public:
    explicit DotSeparator(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("separator"));
        setFont(TextStyles::caption());
        setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("·")));
        setMinimumHeight(fontMetrics().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("·"));
    }
};

QPushButton *makeLink(const QString &title, const QString &help, QWidget *parent)
{
    auto *link = new QPushButton(title, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(TextStyles::caption());
    link->setToolTip(help);
    link->setAccessibleName(title);
    link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); }"
                                       "QPushButton:hover { text-decoration: underline; }"));
    return link;
}

} // namespace

SettingsCreditsFooter::SettingsCreditsFooter(Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("creditsFooter"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);

    auto *madeBy = new QLabel(QStringLiteral("Made by ") + QString::fromLatin1(Support::makerName), this);
    madeBy->setObjectName(QStringLiteral("madeBy"));
    madeBy->setTextFormat(Qt::PlainText);
    madeBy->setFont(TextStyles::caption());
    madeBy->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(madeBy);

    row->addWidget(new DotSeparator(this));
    m_support = makeLink(QStringLiteral("Support"),
                         QStringLiteral("Email ") + QString::fromLatin1(Support::supportAddress), this);
    m_support->setObjectName(QStringLiteral("supportLink"));
    row->addWidget(m_support);

    row->addWidget(new DotSeparator(this));
    m_reportBug = makeLink(QStringLiteral("Report a Bug…"),
                           QStringLiteral("Email a bug report with Orvel’s recent log attached"), this);
    m_reportBug->setObjectName(QStringLiteral("reportBugLink"));
    row->addWidget(m_reportBug);

    row->addWidget(new DotSeparator(this));
    m_tipJar = makeLink(QStringLiteral("Tip Jar"), QStringLiteral("Leave an optional tip for Orvel on Ko-fi"), this);
    m_tipJar->setObjectName(QStringLiteral("tipJarLink"));
    row->addWidget(m_tipJar);
    row->addStretch(1);

    connect(m_support, &QPushButton::clicked, this, [this] {
        open(Support::supportEmailURL(Support::marketingVersion(m_actions.marketingVersion), Support::systemVersion()));
    });
    connect(m_reportBug, &QPushButton::clicked, this, [this] {
        if (m_actions.reportBug)
            m_actions.reportBug();
    });
    connect(m_tipJar, &QPushButton::clicked, this, [this] { open(Support::tipJarURL()); });
}

void SettingsCreditsFooter::open(const QUrl &url) const
{
    if (m_actions.openUrl)
        m_actions.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}
