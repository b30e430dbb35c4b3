#include "ui/main/DateFilterPicker.h"

#include "app/media/MediaPills.h"
#include "stores/AppSettings.h"
#include "ui/theme/InfoHint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The mode's box, which the line it shares with the camera may make narrower than its longest title: what does not
// fit ends in an ellipsis rather than being cut off mid-word.
class ModeBox final : public QComboBox
{
public:
    using QComboBox::QComboBox;

    QString shownText() const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return elided(option);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        option.currentText = elided(option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    QString elided(const QStyleOptionComboBox &option) const
    {
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // The style draws the label a point in from each side of its field.
        return fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, field.width() - 2));
    }
};

} // namespace

const QString &DateFilterPicker::explanation()
{
    static const QString text = QStringLiteral(
        "Copies only files from these days, by the date each file was created (or last changed, if the card doesn’t "
        "record that). Sidecars and proxies go with their clip. Everything else stays on the card.");
    return text;
}

DateFilterPicker::DateFilterPicker(AppSettings &settings, QWidget *parent)
    : QWidget(parent),
      m_settings(settings),
      m_mode(new ModeBox(this)),
      m_from(new QDateEdit(this)),
      m_toLabel(new QLabel(QStringLiteral("to"), this)),
      m_to(new QDateEdit(this))
{
    // The mode on the first line; a custom range on a line of its own below it, so that the picker shares its line
    // with the camera and needs more only while a range is shown.
    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *range = new QHBoxLayout;
    range->setContentsMargins(0, 0, 0, 0);
    range->setSpacing(6);
    lines->addLayout(layout);
    lines->addLayout(range);
    m_mode->setObjectName(QStringLiteral("dateMode"));
    m_mode->setAccessibleName(QStringLiteral("Dates"));
    m_mode->setToolTip(explanation());
    for (DateFilter::Mode mode : DateFilter::allModes())
        m_mode->addItem(MediaPills::dateModeTitle(mode));
    m_mode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    }
    m_from->setAccessibleName(QStringLiteral("From"));
    m_to->setAccessibleName(QStringLiteral("To"));
    m_toLabel->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_mode);
    layout->addWidget(new InfoHint(explanation(), QStringLiteral("Dates"), this));
    layout->addStretch(1);
    range->addWidget(m_from);
    range->addWidget(m_toLabel);
    range->addWidget(m_to);
    range->addStretch(1);
    connect(m_mode, &QComboBox::currentIndexChanged, this, &DateFilterPicker::write);
    connect(m_from, &QDateEdit::dateChanged, this, &DateFilterPicker::write);
    connect(m_to, &QDateEdit::dateChanged, this, &DateFilterPicker::write);
    connect(&settings, &AppSettings::dateFilterChanged, this, &DateFilterPicker::refresh);
    refresh();
}

void DateFilterPicker::refresh()
{
    m_refreshing = true;
    const DateFilter filter = m_settings.dateFilter();
    m_mode->setCurrentIndex(int(DateFilter::allModes().indexOf(filter.mode)));
    m_from->setDate(filter.from.toLocalTime().date());
    m_to->setDate(filter.to.toLocalTime().date());
    const bool custom = filter.mode == DateFilter::Mode::custom;
    m_from->setVisible(custom);
    m_toLabel->setVisible(custom);
    m_to->setVisible(custom);
    m_refreshing = false;
}

void DateFilterPicker::write()
{
    if (m_refreshing)
        return;
    DateFilter filter = m_settings.dateFilter();
    filter.mode = DateFilter::allModes().value(m_mode->currentIndex(), DateFilter::Mode::any);
    // A changed day keeps the time of day it had, so an untouched field writes back exactly what it read.
    auto withDay = [](const QDateTime &was, const QDate &day) {
        const QDateTime local = was.toLocalTime();
        return local.date() == day ? was : QDateTime(day, local.time());
    };
    filter.from = withDay(filter.from, m_from->date());
    filter.to = withDay(filter.to, m_to->date());
    m_settings.setDateFilter(filter);
}

QString DateFilterPicker::shownModeText() const
{
    return static_cast<const ModeBox *>(m_mode)->shownText();
}
