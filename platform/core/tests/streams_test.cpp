#include "platform/core/files.h"
#include "platform/core/streams.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

using StreamFiles = testsupport::ScratchDir;

AnsiString ReadAll(TStream &s) {
    s.SetPosition(0);
    AnsiString out(static_cast<size_t>(s.Size()), '\0');
    s.ReadBuffer(out.data(), s.Size());
    return out;
}

} // namespace

// The same contract for every kind of stream: positions, seeking, short reads, growth.
TEST_F(StreamFiles, EveryStreamKeepsTheSameContract) {
    std::vector<std::unique_ptr<TStream>> streams;
    streams.push_back(std::make_unique<TMemoryStream>());
    streams.push_back(std::make_unique<TStringStream>());
    streams.push_back(std::make_unique<TFileStream>(Dir + "contract.bin", fmCreate));
    for (auto &owned : streams) {
        TStream &s = *owned;
        SCOPED_TRACE(s.ClassName());
        EXPECT_EQ(s.Size(), 0);
        s.WriteBuffer("hello world", 11);
        EXPECT_EQ(s.Position(), 11);
        EXPECT_EQ(s.Size(), 11);
        EXPECT_EQ(s.Seek(-5, soEnd), 6);
        char buf[16] = {};
        EXPECT_EQ(s.Read(buf, 100), 5) << "a read at the end returns what is left";
        EXPECT_STREQ(buf, "world");
        EXPECT_EQ(s.Read(buf, 4), 0);
        EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
        s.SetPosition(0);
        s.WriteBuffer("J", 1); // overwrites in place, nothing after it is lost
        EXPECT_EQ(ReadAll(s), "Jello world");
        EXPECT_EQ(s.Seek(2, soBeginning), 2);
        EXPECT_EQ(s.Seek(3, soCurrent), 5);
        s.SetSize(5);
        EXPECT_EQ(s.Size(), 5);
        EXPECT_EQ(ReadAll(s), "Jello");
        // Writing past the end leaves zeros in the gap.
        s.Seek(2, soEnd);
        s.WriteBuffer("!", 1);
        EXPECT_EQ(ReadAll(s), AnsiString("Jello\0\0!", 8));
        EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
    }
}

TEST_F(StreamFiles, CopyFromCopiesCountOrEverything) {
    AnsiString big(200 * 1024 + 7, '\0'); // larger than the copy buffer
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31);
    TStringStream source(big);
    source.SetPosition(100);
    TMemoryStream target;
    EXPECT_EQ(target.CopyFrom(&source, 10), 10);
    EXPECT_EQ(AnsiString(static_cast<const char *>(target.Memory()), 10), big.substr(100, 10));
    target.Clear();
    EXPECT_EQ(target.CopyFrom(&source, 0), static_cast<int64_t>(big.size())) << "0 copies all from the start";
    EXPECT_EQ(ReadAll(target), big);
    source.SetPosition(static_cast<int64_t>(big.size()) - 3);
    EXPECT_THROW(target.CopyFrom(&source, 4), EReadError);
}

TEST_F(StreamFiles, FileModesAndTheirErrors) {
    const AnsiString name = Dir + "data.txt";
    {
        TFileStream created(name, fmCreate | fmShareExclusive);
        created.WriteBuffer("abc", 3);
    }
    {
        TFileStream reader(name, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(ReadAll(reader), "abc");
        EXPECT_THROW(reader.WriteBuffer("x", 1), EWriteError) << "a read-only stream refuses writes";
    }
    {
        TFileStream writer(name, fmOpenReadWrite | fmShareDenyWrite);
        writer.Seek(0, soEnd);
        writer.WriteBuffer("def", 3);
    }
    {
        TFileStream truncating(name, fmCreate);
        EXPECT_EQ(truncating.Size(), 0) << "fmCreate truncates";
    }
    struct Case {
        AnsiString file;
        uint16_t mode;
        const char *kind;
        const char *reason;
    } cases[] = {
        {Dir + "missing.txt", fmOpenRead, "open", "No such file or directory"},
        {Dir + "no/such/dir.txt", fmCreate, "create", "No such file or directory"},
        {Dir, fmOpenRead, "open", "Is a directory"},
        {Dir, fmCreate, "create", "Is a directory"},
    };
    for (const auto &c : cases) {
        try {
            TFileStream s(c.file, c.mode);
            ADD_FAILURE() << "opened " << c.file;
        } catch (const EFileStreamError &e) {
            EXPECT_EQ(e.Message(), AnsiString("Cannot ") + c.kind + " file \"" + c.file + "\". " + c.reason);
            EXPECT_EQ(dynamic_cast<const EFCreateError *>(&e) != nullptr, std::strcmp(c.kind, "create") == 0);
        }
    }
}

TEST_F(StreamFiles, MemoryStreamFilesAndStreams) {
    TMemoryStream m;
    m.WriteBuffer("payload", 7);
    m.SaveToFile(Dir + "m.bin");
    TMemoryStream back;
    back.LoadFromFile(Dir + "m.bin");
    EXPECT_EQ(back.Size(), 7);
    EXPECT_EQ(back.Position(), 0);
    EXPECT_EQ(std::memcmp(back.Memory(), "payload", 7), 0);
    TStringStream text;
    back.SaveToStream(&text);
    EXPECT_EQ(text.DataString(), "payload");
    text.SetPosition(3);
    back.LoadFromStream(&text);
    EXPECT_EQ(back.Size(), 7) << "LoadFromStream takes the whole source";
    back.Clear();
    EXPECT_EQ(back.Size(), 0);
    EXPECT_EQ(back.Memory(), nullptr);
    EXPECT_THROW(back.LoadFromFile(Dir + "absent"), EFOpenError);
    // Capacity never drops below the size.
    m.SetCapacity(1);
    EXPECT_GE(m.Capacity(), 7);
    EXPECT_EQ(ReadAll(m), "payload");
}

TEST_F(StreamFiles, StringStreamReadAndWriteStrings) {
    TStringStream s("abcdef");
    EXPECT_EQ(s.ReadString(2), "ab");
    EXPECT_EQ(s.ReadString(100), "cdef");
    EXPECT_EQ(s.ReadString(1), "");
    s.SetPosition(1);
    s.WriteString("XY");
    EXPECT_EQ(s.DataString(), "aXYdef");
    s.Seek(0, soEnd);
    s.WriteString("!");
    EXPECT_EQ(s.DataString(), "aXYdef!");
}
