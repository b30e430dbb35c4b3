#pragma once

#include <QWidget>

class AppSettings;
class QComboBox;
class QDateEdit;
class QLabel;

// Which days' files an offload copies: any date, today, the last seven days or a custom range of days. It edits the
// settings' date filter whole; switching modes keeps the custom dates for the next time.
class DateFilterPicker : public QWidget
{
    Q_OBJECT

public:
    explicit DateFilterPicker(AppSettings &settings, QWidget *parent = nullptr);

    QComboBox *modeBox() const { return m_mode; }
    // The mode's title as its box shows it: ending in "…" when the box is too narrow for all of it.
    QString shownModeText() const;
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    void refresh();

    static const QString &explanation();

private:
    void write();

    AppSettings &m_settings;
    QComboBox *m_mode;
    QDateEdit *m_from;
    QLabel *m_toLabel;
    QDateEdit *m_to;
    bool m_refreshing = false;
};
