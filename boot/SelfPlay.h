#pragma once
// The unattended player of soak runs, which only a build that asks for it places: made in the
// current scene (the loading scene, in the app) and kept across every later scene load, with the
// brains authored in assets/bots/AutoTesterThinker.json.
class AutoTesterThinker;

class SelfPlay {
public:
    static constexpr const char* kAsset = "bots/AutoTesterThinker.json";

    SelfPlay() = delete;

    // Places the driver; the one already placed when there is one. Throws std::runtime_error naming
    // the file and field when the brains cannot be read.
    static AutoTesterThinker& PlaceDriver();
};
