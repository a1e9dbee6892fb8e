// The image view hears the media object its I/O component hands out: new frames and graph events come
// as posted messages from the streaming thread and fire the view's events while the object is connected.
#include "view_fixture.h"

#include "image/formats/capture.h"
#include "image/formats/image_io.h"
#include "image/views/thumbs/thumb_view.h"
#include "platform/testing/scratch_folder.h"
#include "platform/ui/window_manager.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Runs a shell command; its exit status.
int Shell(const std::string &Command) {
    FILE *p = ::popen((Command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return -1;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) {
    }
    return ::pclose(p);
}

} // namespace

TEST_F(ViewTest, MediaFramesAndEventsFireWhileTheObjectIsConnected) {
    testsupport::TScratchFolder dir;
    const std::string clip = dir / "clip.mkv";
    ASSERT_EQ(Shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=40x30:rate=25 -frames:v 4 -c:v ffv1 " +
                  clip),
              0);
    Setup(100, 100, 1, 1);
    TPxDirectShow *media = View->GetIO()->GetDirectShow();
    EXPECT_EQ(media->NotifyWindow(), View->Handle());
    int frames = 0, events = 0, lastEvent = 0;
    View->OnDShowNewFrame = [&](TObject *Sender) {
        EXPECT_EQ(Sender, View);
        ++frames;
        media->GetBitmap(*View->GetImageBitmap());
        View->Update();
    };
    View->OnDShowEvent = [&](TObject *Sender) {
        EXPECT_EQ(Sender, View);
        ++events;
        media->GetEvent(lastEvent);
    };
    media->FileInput = clip;
    media->GrabFrames = true;
    media->Connect();
    ASSERT_TRUE(media->GetConnected()) << media->LastError;
    media->Run();
    for (int i = 0; i < 1000 && lastEvent != TPxDirectShow::EC_COMPLETE; ++i) {
        Display.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(lastEvent, TPxDirectShow::EC_COMPLETE);
    EXPECT_EQ(frames, 4) << "one notice a frame";
    EXPECT_EQ(events, 1);
    EXPECT_EQ(View->BitmapWidth(), 40) << "the handler showed the frame";
    Display.ProcessMessages();
    Display.SaveSnapshot(Form->Handle(), AnsiString(TEST_BINARY_DIR) + "/view_media_last_frame.png");
    // A pause is an event too, heard while connected.
    media->Pause();
    Display.ProcessMessages();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(lastEvent, TPxDirectShow::EC_PAUSED);

    // Notices that come once the object is disconnected or gone, or that name no object, fire nothing.
    media->Disconnect();
    PostMessage(View->Handle(), PXM_DSHOWNEWFRAME, 0, LPARAM(media));
    PostMessage(View->Handle(), PXM_DSHOWEVENT, 0, LPARAM(media));
    PostMessage(View->Handle(), PXM_DSHOWNEWFRAME, 0, 0);
    auto gone = std::make_unique<TPxDirectShow>();
    gone->FileInput = clip;
    gone->Connect();
    ASSERT_TRUE(gone->GetConnected());
    const TPxDirectShow *stale = gone.get();
    gone.reset();
    PostMessage(View->Handle(), PXM_DSHOWNEWFRAME, 0, LPARAM(stale));
    Display.ProcessMessages();
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(events, 2);
}

TEST_F(ViewTest, OnlyImageViewsAreToldOfMediaNotices) {
    // The thumbnail view has its own use for message 8025: its I/O component's media object leaves it alone.
    auto *thumbs = new TPxImageMView(Form);
    thumbs->SetParent(Form);
    TPxImageIO io;
    io.SetAttachedPxImage(thumbs);
    EXPECT_EQ(io.GetDirectShow()->NotifyWindow(), nullptr);
    io.SetAttachedPxImage(View);
    EXPECT_EQ(io.GetDirectShow()->NotifyWindow(), View->Handle());
    io.SetAttachedPxImage(nullptr);
}
