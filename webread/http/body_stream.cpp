#include "webread/http/body_stream.h"

#include "platform/core/exceptions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace webread::http {

const TMetaClass TBodyStream::StaticClass{"TBodyStream", &TStream::StaticClass};

int64_t TBodyStream::Read(void *Buffer, int64_t Count) {
    const int64_t n = std::min(Count, Size() - FPosition);
    if (n <= 0)
        return 0;
    std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

int64_t TBodyStream::Write(const void *Buffer, int64_t Count) {
    if (Count <= 0)
        return 0;
    if (FPosition + Count > Size())
        FBytes.resize(static_cast<std::size_t>(FPosition + Count));
    std::memcpy(FBytes.data() + FPosition, Buffer, static_cast<std::size_t>(Count));
    FPosition += Count;
    return Count;
}

int64_t TBodyStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : Size();
    if (Offset < -base || (Offset > 0 && base > INT64_MAX - Offset))
        throw EStreamError("Invalid stream position (" + std::to_string(Offset) + ")");
    FPosition = base + Offset;
    return FPosition;
}

void TBodyStream::SetSize(int64_t NewSize) {
    if (NewSize < 0)
        throw EStreamError("Invalid stream size (" + std::to_string(NewSize) + ")");
    FBytes.resize(static_cast<std::size_t>(NewSize));
    FPosition = std::min(FPosition, NewSize);
}

void TBodyStream::Reserve(int64_t Count) {
    if (Count > 0)
        FBytes.reserve(static_cast<std::size_t>(Count));
}

AnsiString TBodyStream::TakeBytes() {
    FPosition = 0;
    return std::exchange(FBytes, AnsiString());
}

void TakeBody(TStream *Body, AnsiString &Out) {
    Out.clear();
    if (!Body)
        return;
    if (Body->ClassType() == &TBodyStream::StaticClass) {
        Out = static_cast<TBodyStream *>(Body)->TakeBytes();
        return;
    }
    Out.resize(static_cast<std::size_t>(Body->Size()));
    Body->Seek(0, soBeginning);
    Body->ReadBuffer(Out.data(), static_cast<int64_t>(Out.size()));
}

} // namespace webread::http
