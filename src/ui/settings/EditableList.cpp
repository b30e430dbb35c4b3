/*
 * Draws the owner's list as chips and writes changes back through the owner's functions. add() and
 * remove() read the list, change that copy and write it whole, but don't redraw: new chips appear
 * when the owner calls refresh() after the write. refresh() compares the list with the chips on
 * show, so that entries that stay keep their widget and only the others move in or out.
 */
#include "ui/settings/EditableList.h"

#include "ui/settings/ChipFlowLayout.h"
#include "ui/settings/Chip.h"
#include "ui/settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Spaces and tabs only: a line break is text the clean function has to see.
QString trimBlanks(const QString &text)
{
    // Text made of blanks alone ends with start equal to end and gives an empty string; "\t lrv "
    // gives "lrv".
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
    // In a dialog, Return would otherwise press this button too, on top of returnPressed, and
    // add() would run twice.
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
    // The field starts empty without having sent textChanged, so the first state is set by hand.
    m_add->setEnabled(false);
    refresh();
}

// In the order of the layout. Chips on their way out have left the layout and aren't included.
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
    // Read before the layout is emptied, because chips() goes through the layout. Deleting a
    // layout item leaves its widget alive.
    QList<Chip *> before = chips();
    while (QLayoutItem *item = flow->takeAt(0))
        delete item;

    // Takes the first chip with this text and warning out of the list, so each chip serves one
    // entry even if texts repeat. If only the warning differs, the chip doesn't match and a new
    // one is made.
    const auto takeFrom = [](QList<Chip *> &chips, const QString &text, bool warned) -> Chip * {
        for (qsizetype i = 0; i < chips.size(); ++i) {
            if (chips[i]->text() == text && chips[i]->hasWarning() == warned)
                return chips.takeAt(i);
        }
        return nullptr;
    };
    for (const QString &entry : items) {
        const QString text = m_prefix + entry;
        const bool warned = m_warning && m_warning(entry).has_value();
        Chip *chip = takeFrom(before, text, warned);
        if (!chip) {
            // An entry taken back while its chip still goes keeps that chip, which turns round.
            if ((chip = takeFrom(m_leaving, text, warned))) {
                chip->setParent(m_chips);
                chip->enter();
            } else {
                // The chip shows the prefix, but its remove action gets the bare entry, as the
                // owner's list holds it: ".lrv" on the chip, "lrv" in the list.
                chip = new Chip(text, warned, [this, entry] { remove(entry); }, m_chips);
                // The list as it first shows is simply there.
                if (m_refreshed)
                    chip->enter();
            }
        }
        flow->addWidget(chip);
        chip->show();
    }

    // A chip whose entry went leaves where it stood, over the list as it is now, which no longer counts it.
    for (Chip *chip : std::as_const(before)) {
        // The place is worked out in this widget's coordinates while the chip still sits in its
        // old parent. setParent() also hides the chip, which is why it is shown again.
        const QRect place(chip->mapTo(this, QPoint()), chip->size());
        chip->setParent(this);
        chip->setGeometry(place);
        chip->show();
        chip->raise();
        m_leaving.append(chip);
        // Only when the motion has ended does the chip leave m_leaving; until then refresh() can
        // take it back. It is hidden at once because deleteLater() waits for the event loop.
        chip->leave([this, chip] {
            m_leaving.removeAll(chip);
            chip->hide();
            chip->deleteLater();
        });
    }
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
        // Return in an empty or blank field is no mistake, so it gets no explanation.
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
    // Runs for an entry already held as well. Clearing also disables Add through textChanged.
    m_field->clear();
    m_refusal->hide();
}

// Matches the exact text, case included, and takes out every copy of it.
void EditableList::remove(const QString &entry)
{
    QStringList items = m_read();
    items.removeAll(entry);
    m_write(items);
}
