// Outside bytes as a TIFF structure: the directory chain, every tag routine on every entry, the EXIF
// sub-directory, the maker note rebuilt as a tag block, and the annotation marks of tag 32932 saved
// and read again. Any input must end without a crash, a hang or a read past the data.
#include "image/core/meta/imaging_annot.h"
#include "image/core/meta/tiff_tags.h"
#include "platform/core/byte_io.h"
#include "platform/core/streams.h"

#include <cstddef>
#include <cstdint>

namespace {

void TouchAll(const TIFFTagEnvironment &Env) {
    AnsiString s;
    for (const TIFFTagEntry &e : Env.Entries) {
        GetTIFFTagInt(Env, e.Tag, 0);
        GetTIFFTagRational(Env, e.Tag);
        GetTIFFTagRationalAt(Env, e.Tag, 1);
        GetTIFFTagElement(Env, e.Tag, 2);
        if (e.Count < 4096) {
            GetTIFFTagArray(Env, e.Tag);
            GetTIFFTagData(Env, e.Tag);
        }
        GetTIFFTagString(Env, e.Tag, s);
        GetTIFFTagInlineString(Env, e.Tag, s);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    const int64_t at = FindTIFFHeaderInStream(&stream);
    if (at < 0)
        return 0;
    TIFFTagEnvironment env;
    env.Stream = &stream;
    env.Base = at;
    env.Intel = data[at] == 'I';
    const int64_t first = U32At({data, size}, size_t(at) + 4, env.Intel);
    int pages = 0;
    for (int page : {0, 1}) {
        if (!ReadIFDChain(page, first, env, pages))
            continue;
        TouchAll(env);
        TIFFTagEnvironment exif = env;
        if (ReadIFDChain(0, GetTIFFTagInt(env, 34665, 0), exif, pages)) {
            TouchAll(exif);
            TPxTagsHandler note;
            CopyMakerNoteToTags(exif, 37500, note);
            TouchAll(note.Environment());
        }
        std::vector<uint8_t> annot = GetTIFFTagData(env, 32932);
        TPxImagingAnnot marks, again;
        marks.LoadFromTIFFData(annot.data(), int64_t(annot.size()));
        std::vector<uint8_t> saved = marks.SaveToTIFFData();
        again.LoadFromTIFFData(saved.data(), int64_t(saved.size()));
        if (again.Count() != marks.Count())
            __builtin_trap(); // what we write must read back whole
    }
    return 0;
}
