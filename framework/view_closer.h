#pragma once
// Closes an editor view on every way out of the dialog that opened it: a
// view left open by an exception (an image of the editor that could not be
// made) would keep its frame and the theme downloads it started.
#include <functional>
#include <memory>
#include <utility>

#include "framework/view.h"

namespace vx1 {

class view_closer {
public:
    // then, when given, runs once after the view is closed (also without a
    // view): what the dialog must give up with its editor.
    explicit view_closer(std::shared_ptr<iview_v1> view, std::function<void()> then = {})
        : view_(std::move(view)), then_(std::move(then))
    {
    }
    ~view_closer() { close(); }
    view_closer(const view_closer&) = delete;
    view_closer& operator=(const view_closer&) = delete;

    void close()
    {
        if (const std::shared_ptr<iview_v1> view = std::move(view_))
            view->close();
        if (const std::function<void()> then = std::exchange(then_, nullptr))
            then();
    }

private:
    std::shared_ptr<iview_v1> view_;
    std::function<void()> then_;
};

} // namespace vx1
