#include "image/formats/own_codecs.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/bmp_codec.h"
#include "image/formats/format_registry.h"
#include "image/formats/gif_codec.h"
#include "image/formats/ico_codec.h"
#include "image/formats/io_params.h"
#include "image/formats/pcx_codec.h"
#include "image/formats/progress.h"
#include "image/formats/pxm_codec.h"
#include "image/formats/tga_codec.h"
#include "platform/core/streams.h"

bool IsOwnCodecFormat(int Code) {
    switch (Code) {
    case ioBMP:
    case ioPXM:
    case ioWBMP:
    case ioTGA:
    case ioGIF:
    case ioICO:
    case ioCUR:
    case ioPCX:
    case ioDCX:
        return true;
    default:
        return false;
    }
}

void ReadOwnCodec(int Code, TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress,
                  bool ParamsOnly) {
    switch (Code) {
    case ioBMP:
        ReadBMPStream(Stream, Bitmap, ParamsOnly ? Stream.Size() - Stream.Position() : 0, Params, Progress, ParamsOnly,
                      false, ParamsOnly);
        break;
    case ioPXM:
        ReadPXMStream(Stream, Bitmap, Params, ParamsOnly, Progress);
        break;
    case ioWBMP:
        ReadWBMPStream(Stream, Bitmap, Params, ParamsOnly, Progress);
        break;
    case ioTGA:
        ReadTGAStream(Stream, Bitmap, Params, ParamsOnly, ParamsOnly, Progress);
        break;
    case ioICO:
        ReadICOStream(Stream, Bitmap, Params, ParamsOnly, Progress, ParamsOnly);
        break;
    case ioCUR:
        ReadCURStream(Stream, Bitmap, Params, ParamsOnly, Progress, ParamsOnly);
        break;
    case ioPCX:
        ReadPCXStream(Stream, Bitmap, Params, ParamsOnly, Progress, 0);
        break;
    case ioDCX:
        ReadDCXStream(Stream, Bitmap, Params, ParamsOnly, Progress);
        break;
    case ioGIF: {
        int frames = 0;
        ReadGIFStream(Stream, Bitmap, frames, ParamsOnly, ParamsOnly, Progress, Params);
        break;
    }
    default:
        Progress.Abort();
        break;
    }
}

bool WriteOwnCodec(int Code, TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, TProgressRecord &Progress) {
    switch (Code) {
    case ioBMP:
        WriteBMPStream(Stream, Bitmap, Params, Progress);
        return true;
    case ioPXM:
        WritePXMStream(Stream, Bitmap, Params, Progress);
        return true;
    case ioWBMP:
        WriteWBMPStream(Stream, Bitmap, Progress);
        return true;
    case ioTGA:
        WriteTGAStream(Stream, Bitmap, Params, Progress);
        return true;
    case ioGIF:
        WriteGIFStream(Stream, Bitmap, Params, Progress);
        return true;
    case ioPCX:
        WritePCXStream(Stream, Bitmap, Params, Progress);
        return true;
    case ioDCX: {
        // A container of this one page.
        TMemoryStream container;
        const int index = Params.DCXImageIndex;
        Params.DCXImageIndex = 0;
        InsertDCXPage(container, Bitmap, Params, Progress);
        Params.DCXImageIndex = index;
        bool error = false;
        if (!Progress.Aborted())
            SafeStreamWrite(&Stream, error, container.Memory(), container.Size());
        if (error)
            Progress.Abort();
        return true;
    }
    case ioICO: {
        // The leading sizes with a width, at most 16, each with its depth.
        std::vector<TIconSize> sizes;
        std::vector<int> depths;
        for (size_t i = 0; i < Params.ICOSizes.size() && Params.ICOSizes[i].Width > 0; ++i) {
            sizes.push_back(Params.ICOSizes[i]);
            depths.push_back(Params.ICOBitCount[i]);
        }
        if (Bitmap.PixelFormat() != px24RGB && Bitmap.PixelFormat() != px1g)
            Bitmap.ConvertTo(px24RGB);
        WriteICOStream(Stream, Bitmap, Params, depths, sizes, Progress);
        return true;
    }
    default:
        return false;
    }
}
