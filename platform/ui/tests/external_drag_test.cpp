// The address lists that carry dropped files between programs.
#include "platform/ui/external_drag.h"

#include <gtest/gtest.h>

namespace {

using TPaths = std::vector<AnsiString>;

TEST(UriList, RoundTripKeepsEveryByteOfAName) {
    const TPaths paths = {"/tmp/a b/c.txt", "/home/\xC3\xA9t\xC3\xA9/\xE2\x82\xAC", "/x/100%25 %", "/q/#?&+;=", "/"};
    const AnsiString text = EncodeUriList(paths);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "file:///tmp/a%20b/c.txt");
    EXPECT_EQ(text.find(' '), AnsiString::npos);
    EXPECT_EQ(DecodeUriList(text), std::optional<TPaths>(paths));
}

TEST(UriList, AcceptsOnlyLocalFileAddresses) {
    const struct {
        std::string Text;
        std::optional<TPaths> Paths;
    } cases[] = {
        {"file:///a/b\r\nfile:///c\r\n", TPaths{"/a/b", "/c"}},
        {"# from somewhere\nfile://localhost/a%2Fb/\n", TPaths{"/a/b"}},
        {"file:/short/form", TPaths{"/short/form"}},
        {"FILE:///upper\r\n\r\n", TPaths{"/upper"}},
        {std::string("file:///nul-ended\r\n\0", 21), TPaths{"/nul-ended"}},
        {"", std::nullopt},
        {"# only a comment\r\n", std::nullopt},
        {"file:///ok\r\nhttp://example.org/x\r\n", std::nullopt},
        {"file://otherhost/etc/passwd", std::nullopt},
        {"file:relative", std::nullopt},
        {"file:///bad%zzescape", std::nullopt},
        {"file:///cut%2", std::nullopt},
        {"file:///nul%00byte", std::nullopt},
        {"file:///a/../etc", std::nullopt},
        {"file:///a/%2E%2E/etc", std::nullopt},
        {"file:///with space", std::nullopt},
        {"file:///query?x=1", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DecodeUriList(c.Text), c.Paths);
    }
    AnsiString big = EncodeUriList({"/" + AnsiString(MaxUriListBytes, 'x')});
    EXPECT_EQ(DecodeUriList(big), std::nullopt);
}

} // namespace
