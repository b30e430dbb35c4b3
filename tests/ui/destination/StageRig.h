#pragma once

#include "app/ModelFixture.h"

#include "ui/destination/DestinationStageView.h"
#include "ui/destination/EditFeedback.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

// A model whose busy state the test sets: "an offload runs" without running one.
class BusyModel : public AppModel
{
public:
    using AppModel::AppModel;
    bool busy = false;
    bool isBusy() const override { return busy; }
};

// The destination stage over a model on temporary stores, with counted feedback.
struct StageRig
{
    QTemporaryDir folder;
    std::unique_ptr<DefaultsStore> defaults;
    ModelMountSource *mounts = nullptr;
    FakeWindows windows;
    std::unique_ptr<BusyModel> model;
    CountingFeedback feedback;
    std::unique_ptr<DestinationStageView> stage;

    // `reader`: the facts of every folder, the destination's and the favorites'; none: the disk's.
    explicit StageRig(const std::function<void(AppModel::Parts &, StageRig &)> &adjust = {},
                      DestinationStageServices services = {}, DestinationReadings::Reader reader = {});
    ~StageRig();
    QString path(const QString &name) const { return folder.path() + u'/' + name; }
    bool waitForSession(const QString &cardPath);
};

// A drop of `urls` (and optional text) on `target` at `position`; answers whether the widget took it.
bool dropOn(QWidget *target, const QList<QUrl> &urls, QPoint position = {10, 10}, const QString &text = {});
// A drag entering `target`; answers whether the widget accepts it.
bool dragEnter(QWidget *target, const QMimeData &data, QPoint position = {10, 10});
