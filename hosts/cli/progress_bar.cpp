/*
 * Draws one bar on standard error for a run split into weighted phases and then prints each
 * phase's time. next_phase records the time of the phase that ended and starts the next one.
 * update may come from worker threads, so every public call takes mutex_. finish closes the last
 * phase, clears the bar and prints one line such as "reading 1.20 s, grading 0.40 s, writing 0.30
 * s". Drawing happens only when standard error is a terminal, but the times are kept either way.
 */
#include "hosts/cli/progress_bar.h"

#include "hosts/cli/standard_streams.h"

#include <algorithm>
#include <cstdio>

namespace cli {
namespace {

constexpr int bar_width = 40;

} // namespace

progress_bar::progress_bar(const char* tool, std::vector<phase> phases)
    : tool_(tool), phases_(std::move(phases)), seconds_(phases_.size(), 0.0), terminal_(stderr_is_terminal())
{
}

progress_bar::~progress_bar()
{
    // A run that ends early (an error follows) leaves no half-drawn bar.
    std::lock_guard<std::mutex> lock(mutex_);
    clear();
}

void progress_bar::next_phase()
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // The first call has current_ at -1, so no time is stored and the first phase just starts.
    if (current_ >= 0 && current_ < int(phases_.size()))
        seconds_[std::size_t(current_)] = std::chrono::duration<double>(now - phase_start_).count();
    // current_ stops at the phase count, so extra calls (such as the one in finish) do not move it
    // further.
    if (current_ < int(phases_.size()))
        ++current_;
    phase_start_ = now;
    if (current_ < int(phases_.size()))
        draw(0.0, phases_[std::size_t(current_)].name);
}

void progress_bar::update(double fraction)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Updates before the first phase, after the last one or after finish are dropped.
    if (current_ < 0 || current_ >= int(phases_.size()) || finished_)
        return;
    draw(std::clamp(fraction, 0.0, 1.0), phases_[std::size_t(current_)].name);
}

void progress_bar::draw(double fraction, const char* name)
{
    if (!terminal_)
        return;
    double total = 0, done = 0;
    for (std::size_t i = 0; i < phases_.size(); ++i) {
        total += phases_[i].share;
        if (int(i) < current_)
            done += phases_[i].share;
    }
    // With shares 0.5, 0.3 and 0.2, in grading at fraction 0.5: done = 0.5 + 0.15 = 0.65 of a
    // total of 1.0, so 26 of 40 marks are drawn and 65% is shown.
    done += fraction * phases_[std::size_t(current_)].share;
    const double whole = total > 0 ? done / total : 0;
    // Redrawn only when it moves: one thousandth, or a new phase.
    const int permille = int(whole * 1000) + 1000 * current_ * 1000;
    if (permille == shown_permille_)
        return;
    shown_permille_ = permille;
    const int filled = int(whole * bar_width);
    std::fprintf(stderr, "\r%s: [%.*s%*s] %3d%% %-8s", tool_, filled, "########################################",
                 bar_width - filled, "", int(whole * 100), name);
    std::fflush(stderr);
    drawn_ = true;
}

void progress_bar::clear()
{
    if (terminal_ && drawn_) {
        // Blanks out the width a drawn line can take (the tool name, the bar and the percent and
        // phase text), then returns to the start of the line.
        std::fprintf(stderr, "\r%*s\r", int(std::char_traits<char>::length(tool_)) + bar_width + 20, "");
        std::fflush(stderr);
    }
    drawn_ = false;
}

void progress_bar::finish()
{
    // Stores the time of the last phase before finished_ stops further drawing.
    next_phase();
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    clear();
    std::string line;
    char text[64];
    for (std::size_t i = 0; i < phases_.size(); ++i) {
        std::snprintf(text, sizeof text, "%s%s %.2f s", i ? ", " : "", phases_[i].name, seconds_[i]);
        line += text;
    }
    std::fprintf(stderr, "%s: %s\n", tool_, line.c_str());
    std::fflush(stderr);
}

} // namespace cli
