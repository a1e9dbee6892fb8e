// The body of an answer kept in memory. Its bytes are a string that whoever handles OnDone may take
// without a copy: copying a page of many megabytes held the UI thread for a good part of a second,
// most of it faulting in fresh memory.
#pragma once

#include "platform/core/streams.h"
#include "platform/core/strings.h"

namespace webread::http {

class TBodyStream : public TStream {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    int64_t Read(void *Buffer, int64_t Count) override;
    int64_t Write(const void *Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }
    void SetSize(int64_t NewSize) override;
    // Room for an announced length, so that the bytes are not moved as they arrive.
    void Reserve(int64_t Count);
    // The bytes; the stream is empty afterwards.
    AnsiString TakeBytes();

  private:
    AnsiString FBytes;
    int64_t FPosition = 0;
};

// Body's bytes into Out: taken without a copy when Body is a TBodyStream, else read from its start.
void TakeBody(TStream *Body, AnsiString &Out);

} // namespace webread::http
