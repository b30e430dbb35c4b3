#pragma once

class AppSettings;
class CameraStore;
class CardController;
class DestinationStore;
class OffloadController;
class PresetController;
class PresetStore;

// What the preset views show and act on: the stored presets, the controller that applies and saves them, what a
// preset refers to (the setup, the favorites, the cameras), and what tells that an offload starts or runs, while no
// preset is applied. All of it outlives the views.
struct PresetParts
{
    PresetStore &presets;
    PresetController &controller;
    AppSettings &settings;
    DestinationStore &destinations;
    CameraStore &cameras;
    const CardController &cards;
    const OffloadController &offload;
};
