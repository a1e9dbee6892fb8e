// A drop target for tests: answers as told and keeps what reached it.
#pragma once

#include "platform/ui/external_drag.h"

namespace xtest {

struct TRecordingDropTarget : TForeignDropTarget {
    TDropAction Answer = TDropAction::Copy;   // what DragOver says
    TDropAction Performs = TDropAction::Copy; // what a drop reports
    TPoint Over{};
    TDropAction Proposed = TDropAction::None, DropAction = TDropAction::None;
    int Overs = 0, Leaves = 0, Drops = 0;
    std::vector<AnsiString> Dropped;

    TDropAction DragOver(TPoint Screen, TDropAction Action) override {
        Over = Screen;
        Proposed = Action;
        ++Overs;
        return Answer;
    }
    void DragLeave() override { ++Leaves; }
    void Drop(TPoint Screen, TDropAction Action, const std::vector<AnsiString> &Paths,
              std::function<void(TDropAction)> Done) override {
        Over = Screen;
        DropAction = Action;
        Dropped = Paths;
        ++Drops;
        Done(Performs);
    }
};

} // namespace xtest
