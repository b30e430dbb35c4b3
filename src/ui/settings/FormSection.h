#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of a settings form: an optional header, its rows in a rounded box, and an optional caption footer that
// wraps onto as many lines as it needs.
class FormSection : public QWidget
{
    Q_OBJECT

public:
    explicit FormSection(const QString &header, QWidget *parent = nullptr);

    // Adds a row to the box; rows are separated by a thin line.
    void addRow(QWidget *row);
    // A row of a leading label and a trailing control.
    QWidget *addLabelledRow(const QString &label, QWidget *control);
    void setFooter(const QString &text);
    // Any widget as the footer (the credits).
    void setFooterWidget(QWidget *footer);
    QLabel *footerLabel() const { return m_footer; }
    QWidget *box() const { return m_box; }

private:
    QWidget *m_box;
    QVBoxLayout *m_rows;
    QVBoxLayout *m_outer;
    QLabel *m_footer = nullptr;
};

// The scrolling column of sections that the General, Appearance and Files panes are made of.
class SettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsForm(QWidget *parent = nullptr);
    FormSection *addSection(const QString &header);
    void addWidget(QWidget *widget);
    void finish(); // the stretch after the last section

private:
    QVBoxLayout *m_layout;
};
