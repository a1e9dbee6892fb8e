#include "image/core/document/ps_encoders.h"

#include <initializer_list>

int ASCII85EncodeGroup(const uint8_t *&Source, int Count, char *&Dest) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | (i < Count ? Source[i] : 0);
    Source += Count;
    if (Count == 4 && value == 0) {
        *Dest++ = 'z';
        return 1;
    }
    char digits[5];
    for (int i = 4; i >= 0; --i) {
        digits[i] = char('!' + value % 85);
        value /= 85;
    }
    for (int i = 0; i < Count + 1; ++i)
        *Dest++ = digits[i];
    return Count + 1;
}

int64_t ASCII85EncodeBuffer(const uint8_t *&Source, int64_t Count, char *&Dest, int64_t &RunningCount) {
    const char *start = Dest;
    int line = 0;
    while (Count > 0) {
        int n = Count < 4 ? int(Count) : 4;
        int written = ASCII85EncodeGroup(Source, n, Dest);
        Count -= n;
        RunningCount += written;
        line += written;
        if (line >= 75) {
            *Dest++ = '\r';
            *Dest++ = '\n';
            line = 0;
        }
    }
    for (char c : {'~', '>', '\r', '\n'})
        *Dest++ = c;
    return Dest - start;
}

int64_t RunLengthEncode(const uint8_t *Source, int64_t Length, uint8_t *Dest) {
    uint8_t *out = Dest;
    int64_t i = 0;
    while (i < Length) {
        int64_t run = 1;
        while (i + run < Length && run < 128 && Source[i + run] == Source[i])
            ++run;
        if (run >= 2) {
            *out++ = uint8_t(257 - run);
            *out++ = Source[i];
            i += run;
            continue;
        }
        // A literal piece ends before a byte equal to its successor, which starts the next run.
        int64_t piece = 1;
        while (i + piece < Length && piece < 128 && Source[i + piece] != Source[i + piece - 1])
            ++piece;
        if (i + piece < Length && piece > 1 && Source[i + piece] == Source[i + piece - 1])
            --piece;
        *out++ = uint8_t(piece - 1);
        for (int64_t k = 0; k < piece; ++k)
            *out++ = Source[i + k];
        i += piece;
    }
    *out++ = 128;
    return out - Dest;
}
