#include "ui/settings/EditableList.h"

#include "ui/settings/ChipFlowLayout.h"
#include "ui/settings/Chip.h"
#include "ui/settings/SettingsText.h"
#include "ui/theme/ThemeEnvironment.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Spaces and tabs only: a line break is text the clean function has to see.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

EditableList::EditableList(Read read, Write write, const QString &prompt, const QString &prefix, Clean clean,
                           Warning warning, QWidget *parent)
    : QWidget(parent),
      m_read(std::move(read)),
      m_write(std::move(write)),
      m_prefix(prefix),
      m_clean(std::move(clean)),
      m_warning(std::move(warning))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);

    m_none = new QLabel(QStringLiteral("None"), this);
    m_none->setObjectName(QStringLiteral("none"));
    m_none->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_none);
    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("chips"));
    new ChipFlowLayout(m_chips, 6);
    layout->addWidget(m_chips);

    auto *entry = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("entry"));
    m_field->setPlaceholderText(prompt);
    m_field->setAccessibleName(QStringLiteral("Add"));
    entry->addWidget(m_field, 1);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setAutoDefault(false);
    entry->addWidget(m_add);
    layout->addLayout(entry);

    m_refusal = SettingsText::caption(QStringLiteral("That can’t be used here."), this);
    m_refusal->setObjectName(QStringLiteral("refusal"));
    SettingsText::makeOrange(m_refusal);
    m_refusal->hide();
    layout->addWidget(m_refusal);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_refusal->hide();
        m_add->setEnabled(!trimBlanks(text).isEmpty());
    });
    connect(m_field, &QLineEdit::returnPressed, this, &EditableList::add);
    connect(m_add, &QPushButton::clicked, this, &EditableList::add);
    m_add->setEnabled(false);
    refresh();
}

QList<Chip *> EditableList::chips() const
{
    QList<Chip *> shown;
    QLayout *flow = m_chips->layout();
    for (int i = 0; i < flow->count(); ++i) {
        if (auto *chip = qobject_cast<Chip *>(flow->itemAt(i)->widget()))
            shown.append(chip);
    }
    return shown;
}

void EditableList::refresh()
{
    const QStringList items = m_read();
    QLayout *flow = m_chips->layout();
    // Later: the chip whose button asked for this may still be on the stack.
    while (QLayoutItem *item = flow->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    // A chip that joins the list fades in, unless the desktop asks for reduced motion.
    const bool animate = m_refreshed && !ThemeEnvironment::of(this)->reduceMotion();
    for (const QString &entry : items) {
        const bool warned = m_warning && m_warning(entry).has_value();
        auto *chip = new Chip(m_prefix + entry, warned, [this, entry] { remove(entry); }, m_chips);
        flow->addWidget(chip);
        if (animate && !m_shown.contains(entry)) {
            auto *fade = new QGraphicsOpacityEffect(chip);
            fade->setOpacity(0);
            chip->setGraphicsEffect(fade);
            auto *appear = new QPropertyAnimation(fade, "opacity", chip);
            appear->setDuration(200);
            appear->setStartValue(0.0);
            appear->setEndValue(1.0);
            appear->setEasingCurve(QEasingCurve::OutCubic);
            connect(appear, &QPropertyAnimation::finished, chip, [chip] { chip->setGraphicsEffect(nullptr); });
            appear->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    m_shown = items;
    m_refreshed = true;
    m_none->setVisible(items.isEmpty());
    m_chips->setVisible(!items.isEmpty());
    updateGeometry();
}

void EditableList::add()
{
    const QString draft = m_field->text();
    const std::optional<QString> cleaned = m_clean(draft);
    if (!cleaned) {
        m_refusal->setVisible(!trimBlanks(draft).isEmpty());
        return;
    }
    QStringList items = m_read();
    const bool held = std::any_of(items.cbegin(), items.cend(), [&](const QString &entry) {
        return entry.compare(*cleaned, Qt::CaseInsensitive) == 0;
    });
    if (!held) {
        items.append(*cleaned);
        m_write(items);
    }
    m_field->clear();
    m_refusal->hide();
}

void EditableList::remove(const QString &entry)
{
    QStringList items = m_read();
    items.removeAll(entry);
    m_write(items);
}
