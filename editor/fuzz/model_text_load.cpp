// A text file of arbitrary bytes loads into the text model and saves back byte for byte (with the
// options that keep tabs and trailing blanks), whatever the bytes: NULs, bad UTF-8, any breaks.
#include "editor/model/memo_source.h"
#include "platform/core/streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
    const std::string In(reinterpret_cast<const char *>(Data), Size);
    TMemoSource Source(nullptr);
    Source.SetOptions(Source.Options() << soUseTabCharacter);
    Source.SetKeepTrailingBlanks(true);
    TStringStream Stream(In);
    Source.LoadFromStream(&Stream);
    if (Source.Lines()->FileBytes() != In)
        std::abort(); // the file did not come back
    return 0;
}
