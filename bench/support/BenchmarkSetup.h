#pragma once

#include "orvel/RunningApp.h"

#include <QString>

#include <functional>

class ModelMountSource;

// How the benchmarks that offload cards through the running application build it: it watches only the mount source
// the benchmark mounts its card folders through and offloads the project "Bench" into the benchmark's destination;
// with `oneSecondClips`, every clip reads as one second long, so that what is measured is the offload, not the decoder.
class BenchmarkSetup
{
public:
    explicit BenchmarkSetup(QString destination, bool oneSecondClips = true);

    // The set-up to build the application with; `parts` and `settings` change more before it is built.
    RunningApp::Setup setup(std::function<void(AppModel::Parts &, const QString &folder)> parts = {},
                            std::function<void(AppModel &)> settings = {});
    // The card folder at `root` comes as a card labelled `label`; once the application is built.
    void mount(const QString &root, const QString &label) const;

private:
    QString m_destination;
    bool m_oneSecondClips;
    ModelMountSource *m_mounts = nullptr;
};
