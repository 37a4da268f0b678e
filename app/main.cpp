#include "app/AppOptions.h"
#include "app/GameApp.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    app::AppOptions options;
    CLI::App cli{"Torvex: the headless game client"};
    cli.add_option("--data-dir", options.dataDir, "Folder for saved preferences, data files and the backend database")
        ->capture_default_str();
    auto* seconds = cli.add_option("--seconds", options.seconds, "Run for this many seconds of game time (default 10)");
    auto* frames = cli.add_option("--frames", options.frames, "Run for this many frames");
    seconds->excludes(frames);
    frames->excludes(seconds);
    cli.add_option("--fps", options.fps, "Frames per second")->capture_default_str();
    cli.add_flag("--fast", options.fast, "Step simulated time as fast as the CPU allows instead of in real time");
    cli.add_option("--seed", options.seed, "Seed of the world's random generator")->capture_default_str();
    cli.add_option("--log-level", options.logLevel, "Lowest level printed: info, warning, error, exception")
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    return app::GameApp(options).Run();
}
