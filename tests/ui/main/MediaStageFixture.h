#pragma once

#include "app/FakeMediaHost.h"
#include "app/media/MediaStageModel.h"
#include "ui/main/ClipsStageView.h"

#include <memory>

// A realistic card in the media stage: new videos with sidecars and photos, a short clip left on the card, files
// offloaded before (one of them gone from the destination) and a raw file the preview cannot open.
struct MediaStageFixture
{
    FakeMediaHost host;
    RecordingPreviewer previewer;
    MediaStageModel model{host, host.planner};
    std::unique_ptr<ClipsStageView> view;

    MediaStageFixture()
    {
        model.listSelection().setPreviewer(&previewer);
        view = std::make_unique<ClipsStageView>(model);
        view->resize(720, 760);
    }

    void openRealisticCard();
    void openCard(const CardInventory &inventory, const OffloadSession::Durations &durations = {});
};
