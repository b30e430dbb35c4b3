#include "ui/shell/SettingsCreditsFooter.h"

#include "app/support/Support.h"
#include "ui/theme/SystemColors.h"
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
        painter.setPen(palette().color(QPalette::WindowText));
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
    return link;
}

} // namespace

SettingsCreditsFooter::SettingsCreditsFooter(Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_theme(this, [this] { restyle(); })
{
    setObjectName(QStringLiteral("creditsFooter"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);

    m_madeBy = new QLabel(QStringLiteral("Made by ") + QString::fromLatin1(Support::makerName), this);
    m_madeBy->setObjectName(QStringLiteral("madeBy"));
    m_madeBy->setTextFormat(Qt::PlainText);
    m_madeBy->setFont(TextStyles::caption());
    row->addWidget(m_madeBy);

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
    restyle();

    connect(m_support, &QPushButton::clicked, this, [this] {
        open(Support::supportEmailURL(Support::marketingVersion(m_actions.marketingVersion), Support::systemVersion()));
    });
    connect(m_reportBug, &QPushButton::clicked, this, [this] {
        if (m_actions.reportBug)
            m_actions.reportBug();
    });
    connect(m_tipJar, &QPushButton::clicked, this, [this] { open(Support::tipJarURL()); });
}

void SettingsCreditsFooter::restyle()
{
    // The credits in the secondary text colour, the links in the theme's accent.
    const bool dark = m_theme.theme().isDark;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, SystemColors::secondary(dark));
    setPalette(palette);
    for (QWidget *child : findChildren<QWidget *>())
        child->setPalette(palette);
    const QString linkStyle = QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }"
                                             "QPushButton:hover { text-decoration: underline; }")
                                  .arg(m_theme.theme().accent().name());
    for (QPushButton *link : {m_support, m_reportBug, m_tipJar}) {
        if (link)
            link->setStyleSheet(linkStyle);
    }
    update();
}

void SettingsCreditsFooter::open(const QUrl &url) const
{
    if (m_actions.openUrl)
        m_actions.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}
