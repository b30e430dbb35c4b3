#pragma once

#include <QScrollArea>
#include <QStringList>

// The failure lines of a finished offload, one per file whose copy or verification failed, in the order they
// happened: 420 by 220 points, scrolling when there are more, each line wrapping and selectable so it can be copied.
class FailureList : public QScrollArea
{
    Q_OBJECT

public:
    explicit FailureList(const QStringList &failures, QWidget *parent = nullptr);

    static constexpr QSize fixedSize{420, 220};

    QStringList lines() const;
};
