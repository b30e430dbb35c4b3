/*
 * Binds a check box to the quick-dump setting in both directions. A flip by the user is written to
 * the settings, through the transition if one is set, and a change made elsewhere in the settings
 * comes back to the box.
 */
#include "ui/main/QuickDumpToggle.h"

#include "stores/AppSettings.h"
#include "ui/theme/InfoHint.h"

#include <QCheckBox>
#include <QHBoxLayout>

QuickDumpToggle::QuickDumpToggle(AppSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_box(new QCheckBox(QStringLiteral("Quick dump"), this))
{
    const QString explanation =
        QStringLiteral("Skips the project name and dumps all the footage straight into a dated folder.");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_box->setObjectName(QStringLiteral("quickDump"));
    m_box->setToolTip(explanation);
    m_box->setAccessibleDescription(explanation);
    m_box->setChecked(settings.quickDump());
    layout->addWidget(m_box);
    layout->addWidget(new InfoHint(explanation, QStringLiteral("Quick dump"), this));
    layout->addStretch(1);
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
        // Setting the box from quickDumpChanged also emits toggled. Box and setting agree by then,
        // so this return ends the round trip without a second write or transition.
        if (on == m_settings.quickDump())
            return;
        const auto write = [this, on] { m_settings.setQuickDump(on); };
        if (m_transition)
            m_transition(write);
        else
            write();
    });
    connect(&settings, &AppSettings::quickDumpChanged, this, [this] { m_box->setChecked(m_settings.quickDump()); });
}

void QuickDumpToggle::setToggleDisabled(bool disabled)
{
    m_box->setDisabled(disabled);
}
