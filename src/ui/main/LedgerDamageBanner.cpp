/*
 * Shows the model's damage text beside a warning symbol, or hides itself when the model has none.
 * refresh() does all of this, once at construction and again on the theme watcher's callback, so a
 * theme change reads the text anew along with the colours.
 */
#include "ui/main/LedgerDamageBanner.h"

#include "app/MainWindowModel.h"
#include "ui/main/SymbolIcon.h"
#include "ui/main/SymbolLabel.h"
#include "ui/theme/SystemColors.h"
#include "ui/theme/ThemeColor.h"

#include <QHBoxLayout>

LedgerDamageBanner::LedgerDamageBanner(const MainWindowModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_line(new SymbolLabel(this)), m_theme(this, [this] { refresh(); })
{
    setObjectName(QStringLiteral("ledgerDamage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 0);
    row->addWidget(m_line);
    m_line->setWrapping(true);
    m_line->setSelectable(true);
    refresh();
}

void LedgerDamageBanner::refresh()
{
    const std::optional<QString> damage = m_model.ledgerDamage();
    // Visibility is settled before the early return, so without damage the widget is hidden and
    // the line keeps its former content.
    setVisible(damage.has_value());
    if (!damage)
        return;
    const bool dark = m_theme.theme().isDark;
    m_line->set(QStringLiteral("exclamationmark.triangle.fill"), *damage, SystemColors::label(dark));
    // The warning symbol stands out as the words do: the system's orange alone fades into a light window.
    m_line->icon()->setColor(hexColor(m_theme.theme().warningText()));
}
