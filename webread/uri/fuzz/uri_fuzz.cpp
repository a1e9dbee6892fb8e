// Splits, joins and resolves arbitrary text: the bytes before the first newline are the base, the
// rest the reference, each byte widened to one UTF-16 unit.
#include "webread/uri/uri.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    size_t cut = 0;
    while (cut < size && data[cut] != '\n')
        ++cut;
    WideString base(data, data + cut);
    WideString reference(cut < size ? data + cut + 1 : data + size, data + size);

    TWrUri uri;
    if (SplitUri(uri, reference)) {
        // A split URI joins back to the very same text.
        if (JoinUri(uri) != reference && !(uri.HasHost && !uri.Path.empty() && uri.Path[0] != u'/'))
            abort();
    }
    WideString result;
    if (!ResolveUriReference(base, reference, result) && !result.empty())
        abort();
    return 0;
}
