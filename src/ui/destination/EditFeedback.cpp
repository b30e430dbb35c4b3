/*
 * Answers a refusal with the application's beep and an accepted edit with silence, through one
 * shared object.
 */
#include "ui/destination/EditFeedback.h"

#include <QApplication>

namespace {

class SystemFeedback : public EditFeedback
{
public:
    void refused() override { QApplication::beep(); }
    void taken() override {}
};

} // namespace

EditFeedback &EditFeedback::system()
{
    static SystemFeedback feedback;
    return feedback;
}
