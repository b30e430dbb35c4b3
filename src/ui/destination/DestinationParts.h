#pragma once

class AppSettings;
class CardController;
class DestinationController;
class DestinationStore;
class OffloadController;
class PreviewPlanner;

// What the destination stage and its picker show and act on; all of it outlives them.
struct DestinationParts
{
    AppSettings &settings;              // the destination in use, the naming templates
    DestinationStore &destinations;     // the favorites and the mounts' revision
    DestinationController &destination; // choosing a folder, the facts of every folder shown
    const CardController &cards;        // the session on screen
    const OffloadController &offload;   // what the session's plan is named from
    const PreviewPlanner &preview;      // the names shown before the copy, the layout's folders among them
};
