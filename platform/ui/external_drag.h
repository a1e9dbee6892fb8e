// Drags that cross the program's edge: files dragged in from other programs, and the program's own
// drags carried on into other programs. The display does the talking with the desktop; controls see
// only paths, screen points and the action asked for or performed.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

enum class TDropAction { None, Copy, Move, Ask };

// The largest list of dropped items taken from another program.
inline constexpr size_t MaxUriListBytes = size_t(1) << 20;

// Paths as a list of "file://" addresses, each percent-encoded and ended by CR LF.
AnsiString EncodeUriList(const std::vector<AnsiString> &Paths);
// The absolute local paths of a list of addresses; nullopt for a list that is empty, too long, or
// holds anything but local file addresses (another host, another scheme, a bad escape, a NUL or a
// ".." step). Comment lines are skipped.
std::optional<std::vector<AnsiString>> DecodeUriList(std::string_view Text);

// The program's side of drags coming from other programs. Points are on the screen.
class TForeignDropTarget {
  public:
    virtual ~TForeignDropTarget() = default;
    // The action a drop at this point would perform (None refuses it).
    virtual TDropAction DragOver(TPoint Screen, TDropAction Proposed) = 0;
    virtual void DragLeave() = 0;
    // Takes the items; Done is called once with what was performed (None: nothing), possibly later
    // (after a menu asked).
    virtual void Drop(TPoint Screen, TDropAction Action, const std::vector<AnsiString> &Paths,
                      std::function<void(TDropAction)> Done) = 0;
};

// The one target that receives foreign drags (null: they are refused). Not owned.
TForeignDropTarget *ForeignDropTarget();
void SetForeignDropTarget(TForeignDropTarget *Target);

// A dropped list of addresses handed to Target: decoded and checked first; a list that fails the
// checks is refused without reaching it (Done(None)).
void DeliverForeignDrop(TForeignDropTarget *Target, TPoint Screen, TDropAction Action, std::string_view UriList,
                        std::function<void(TDropAction)> Done);

// What one of the program's drags offers once it leaves the program's windows.
struct TOutgoingDrag {
    std::vector<AnsiString> Paths;
    // The items as an id-list array block, for programs that know it (may be empty).
    std::vector<std::uint8_t> IdListBlock;
    // Called once after a drop outside with the action the other program reports (None when it
    // refused, gave up or never answered), or with None when the user gave the drag up while it
    // was out there (Escape).
    std::function<void(TDropAction)> Finished;
};
