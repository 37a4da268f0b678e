/*
 * Reads the command line into the options, then hands them to the game and returns its exit code.
 * Parsing settles only names and types; the bounds of the values are checked inside Run.
 */
#include "app/AppOptions.h"
#include "app/GameApp.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    app::AppOptions options;
    CLI::App cli{"Torvex: the headless game client"};
    cli.add_option("--data-dir", options.dataDir, "Folder for saved preferences, data files and the backend database")
        ->capture_default_str();
    cli.add_option("--assets-dir", options.assetsDir, "Folder of the authored data (settings, backend content, localization)")
        ->capture_default_str();
    // The target is an optional, so it stays empty when the flag is not given, and Run can then
    // fall back to the default length.
    auto* seconds = cli.add_option("--seconds", options.seconds,
                                   "Run for this many seconds of game time: above 0, at most 1000000 (default 10)");
    auto* frames = cli.add_option("--frames", options.frames, "Run for this many frames: 1 or more");
    // Both set the length of the run, so giving the two together is a parse error.
    seconds->excludes(frames);
    frames->excludes(seconds);
    cli.add_option("--fps", options.fps, "Frames per second: from 1 to 1000")->capture_default_str();
    cli.add_flag("--fast", options.fast, "Step simulated time as fast as the CPU allows instead of in real time");
    cli.add_option("--seed", options.seed, "Seed of the world's random generator")->capture_default_str();
    cli.add_option("--log-level", options.logLevel, "Lowest level printed: info, warning, error, exception")
        ->capture_default_str();
    cli.footer("Exit codes: 0 done, 1 failed, 2 unusable options or folders, 130 on SIGINT, 143 on SIGTERM.");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help prints and succeeds; every refused command line ends like a refused option value.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    return app::GameApp(options).Run();
}
