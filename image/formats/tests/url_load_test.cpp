// Loading images from web addresses, against a scripted server on the loopback address: a 200 answer
// loads by content; error statuses, stalls, oversized bodies and redirects to other schemes abort.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/testing/loopback_server.h"

#include <gtest/gtest.h>

using namespace fmt_test;
using testsupport::TConnection;
using testsupport::TLoopbackServer;
using testsupport::TSeenRequest;

namespace {

std::string Bytes(const std::vector<uint8_t> &b) { return {b.begin(), b.end()}; }

struct Loader {
    TPxImageIO Io;
    int Finished = 0;
    Loader() {
        Io.OnFinishWork = [this](TObject *) { ++Finished; };
        Io.URLStallTimeoutMs = 400;
        Io.URLConnectTimeoutMs = 2000;
        Io.PxBitmap()->Allocate(3, 3, px24RGB);
    }
};

} // namespace

TEST(LoadFromURL, AGoodAnswerLoadsByContent) {
    const std::string png = Bytes(ReadBytes(Fixture("src.png")));
    TLoopbackServer server;
    server.Default([&](const TSeenRequest &, TConnection &c) { return c.Respond(200, png, "Content-Type: x/y\r\n"); });
    const struct {
        const char *Name;
        std::string Url;
        std::string Target;
    } cases[] = {
        {"lower-case scheme", server.Url("/pics/a.png?s=1"), "/pics/a.png?s=1"},
        {"scheme in capitals", "HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/b", "/b"},
        {"no path names the root", server.Origin(), "/"},
        {"a query right after the host", server.Origin() + "?id=7", "/?id=7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Loader l;
        l.Io.LoadFromURL(c.Url);
        EXPECT_FALSE(l.Io.Aborting);
        EXPECT_EQ(l.Io.Params().FileType, ioPNG);
        EXPECT_EQ(l.Io.PxBitmap()->Width(), 24);
        EXPECT_EQ(l.Finished, 1);
        ASSERT_FALSE(server.Requests().empty());
        EXPECT_EQ(server.Requests().back().Target, c.Target);
        EXPECT_EQ(server.Requests().back().Method, "GET");
    }
    // LoadFromFile hands web addresses to the same road.
    Loader l;
    l.Io.LoadFromFile(server.Url("/c.png"));
    EXPECT_FALSE(l.Io.Aborting);
    EXPECT_EQ(l.Io.PxBitmap()->Width(), 24);
}

TEST(LoadFromURL, FailedTransfersAbortAndKeepThePicture) {
    const std::string png = Bytes(ReadBytes(Fixture("src.png")));
    TLoopbackServer server;
    server.On("/missing", [&](const TSeenRequest &, TConnection &c) { return c.Respond(404, png); });
    server.On("/stall", [&](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(png.size()) + "\r\n\r\n" + png.substr(0, 40));
        c.WaitForStop(10000);
        return false;
    });
    server.On("/big",
              [&](const TSeenRequest &, TConnection &c) { return c.Respond(200, png + std::string(5000, 'x')); });
    server.On("/big-unannounced", [&](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + png + std::string(5000, 'x'));
        return false;
    });
    server.On("/to-ftp", [&](const TSeenRequest &, TConnection &c) {
        return c.Respond(302, "", "Location: ftp://127.0.0.1/a.png\r\n");
    });
    server.On("/to-file", [&](const TSeenRequest &, TConnection &c) {
        return c.Respond(301, "", "Location: file:///etc/passwd\r\n");
    });
    server.On("/cut", [&](const TSeenRequest &, TConnection &c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(png.size()) + "\r\n\r\n" + png.substr(0, 60));
        return false;
    });
    server.On("/not-an-image", [&](const TSeenRequest &, TConnection &c) { return c.Respond(200, "<html></html>"); });
    const char *const targets[] = {"/missing", "/stall",   "/big", "/big-unannounced",
                                   "/to-ftp",  "/to-file", "/cut", "/not-an-image"};
    for (const char *t : targets) {
        SCOPED_TRACE(t);
        Loader l;
        l.Io.URLMaxBodyBytes = int64_t(png.size()) + 1000;
        l.Io.LoadFromURL(server.Url(t));
        EXPECT_TRUE(l.Io.Aborting);
        EXPECT_EQ(l.Finished, 1);
        EXPECT_EQ(l.Io.PxBitmap()->Width(), 3);
    }
    // Addresses of other schemes never reach the network.
    for (const char *url : {"ftp://127.0.0.1/a.png", "file:///etc/hosts", "httpx://a/b"}) {
        Loader l;
        l.Io.LoadFromURL(url);
        EXPECT_TRUE(l.Io.Aborting) << url;
        EXPECT_EQ(l.Finished, 1);
    }
}

TEST(LoadFromURL, ACallerStopEndsTheTransferWithoutLoading) {
    const std::string png = Bytes(ReadBytes(Fixture("src.png")));
    TLoopbackServer server;
    server.Default([&](const TSeenRequest &, TConnection &c) { return c.Respond(200, png); });
    Loader l;
    // The first progress report stops the load: nothing is loaded and no finish event follows.
    l.Io.OnProgress = [&](TObject *, int) { l.Io.Aborting = true; };
    l.Io.LoadFromURL(server.Url("/a.png"));
    EXPECT_TRUE(l.Io.Aborting);
    EXPECT_EQ(l.Finished, 0);
    EXPECT_EQ(l.Io.PxBitmap()->Width(), 3);
}
