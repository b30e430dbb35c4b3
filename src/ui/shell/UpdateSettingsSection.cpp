/*
 * Keeps a check box and the update checker's setting in step, in both directions. The checker
 * holds the value; the box starts from it and follows its change signal.
 */
#include "ui/shell/UpdateSettingsSection.h"

#include "app/support/Updates.h"
#include "ui/theme/TextStyles.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

UpdateSettingsSection::UpdateSettingsSection(UpdateChecker &checker, QWidget *parent)
    : QGroupBox(QStringLiteral("Updates"), parent), m_checker(checker)
{
    setObjectName(QStringLiteral("updateSettings"));
    auto *column = new QVBoxLayout(this);
    m_automatic = new QCheckBox(QStringLiteral("Automatically check for updates"), this);
    m_automatic->setObjectName(QStringLiteral("automaticallyChecksForUpdates"));
    // Set before the signals are connected, so filling in the first state does not write it back
    // to the checker.
    m_automatic->setChecked(m_checker.automaticallyChecksForUpdates());
    column->addWidget(m_automatic);

    m_footer = new QLabel(footerText(), this);
    m_footer->setTextFormat(Qt::PlainText);
    m_footer->setWordWrap(true);
    m_footer->setFont(TextStyles::caption());
    m_footer->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_footer);

    connect(m_automatic, &QCheckBox::toggled, &m_checker, &UpdateChecker::setAutomaticallyChecksForUpdates);
    // The two connections do not chase each other: setChecked() with the state the box already has
    // emits no toggled signal.
    connect(&m_checker, &UpdateChecker::automaticallyChecksForUpdatesChanged, this,
            [this] { m_automatic->setChecked(m_checker.automaticallyChecksForUpdates()); });
    setVisible(m_checker.isConfigured());
}

QString UpdateSettingsSection::footerText()
{
    return QStringLiteral("Orvel checks for a new version once a day. You can also choose Help ▸ Check for Updates… "
                          "any time.");
}
