#pragma once

// How the user hears and feels the answer to a drop or an edit: a tick when it was taken, the beep when it was
// refused. One seam, so that tests count the answers instead of listening for them.
class EditFeedback
{
public:
    virtual ~EditFeedback() = default;
    virtual void refused() = 0;
    virtual void taken() = 0;

    // The desktop's answer: the system beep; no haptics on a desktop.
    static EditFeedback &system();
};

// Counts the answers.
class CountingFeedback : public EditFeedback
{
public:
    int refusals = 0;
    int takes = 0;
    void refused() override { ++refusals; }
    void taken() override { ++takes; }
};
