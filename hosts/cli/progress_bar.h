#pragma once
// The one progress display of the tools: a single bar on standard error
// across the phases of a run (reading, grading, writing), each phase named
// and taking its share of the bar. It is drawn only on a terminal; either
// way the run ends with one line saying how long each phase took.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace cli {

class progress_bar {
public:
    struct phase {
        const char* name; // "reading"
        double share;     // of the whole bar
    };
    progress_bar(const char* tool, std::vector<phase> phases);
    ~progress_bar();
    progress_bar(const progress_bar&) = delete;
    progress_bar& operator=(const progress_bar&) = delete;

    // Moves to the next phase (the first call starts the first one).
    void next_phase();
    // How far the current phase is, 0 to 1; safe from any thread.
    void update(double fraction);
    // The run is complete: the bar gives way to the line of phase times.
    void finish();

private:
    void draw(double whole, const char* name);
    void clear();

    const char* tool_;
    std::vector<phase> phases_;
    std::vector<double> seconds_;
    int current_ = -1;
    bool terminal_;
    bool drawn_ = false;
    bool finished_ = false;
    int shown_permille_ = -1;
    std::chrono::steady_clock::time_point phase_start_;
    std::mutex mutex_;
};

// The phases of every tool's run, each with the share of the bar its time
// takes on a large photograph.
inline std::vector<progress_bar::phase> read_grade_write_phases()
{
    return {{"reading", 0.5}, {"grading", 0.3}, {"writing", 0.2}};
}

} // namespace cli
