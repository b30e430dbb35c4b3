#pragma once

#include <QToolButton>

#include <functional>

// The small menu of what goes between the names of a combined level: underscore, hyphen, space or nothing.
class SeparatorMenu : public QToolButton
{
    Q_OBJECT

public:
    SeparatorMenu(const QString &separator, std::function<void(const QString &)> set, QWidget *parent = nullptr);

    // "␣" for a space, "none" for nothing, else the separator itself.
    static QString glyph(const QString &separator);
    // The name, two spaces and the glyph: "Space  ␣".
    static QString entryTitle(const QString &separator);
};
