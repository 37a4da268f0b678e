#pragma once
// SIGINT and SIGTERM as a request to end the run: the handler only records the signal, and the
// frame loop ends at the next frame boundary, so the world shuts down as when the game quits.
// A second signal of the same kind ends the process at once (the handler resets itself).
namespace app {

class StopSignals {
public:
    StopSignals();   // installs the handlers
    ~StopSignals();  // restores the previous ones
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal received since install, or 0.
    static int Received();
    // "SIGINT", "SIGTERM", or "a signal".
    static const char* Name(int signal);
};

}  // namespace app
