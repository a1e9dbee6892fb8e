#include "image/formats/audio_capture.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace {

// ALSA reports its failures on standard error as well; the caller gets them as Error instead.
void QuietAlsa(const char *, int, const char *, int, const char *, ...) {}

class TAlsaCapture : public TAudioCaptureSource {
  public:
    explicit TAlsaCapture(snd_pcm_t *Pcm, int Rate, int Channels) : FPcm(Pcm), FRate(Rate), FChannels(Channels) {}
    ~TAlsaCapture() override { snd_pcm_close(FPcm); }
    int SampleRate() const override { return FRate; }
    int Channels() const override { return FChannels; }
    int Read(int16_t *Samples, int Frames, int TimeoutMs) override {
        const int ready = snd_pcm_wait(FPcm, TimeoutMs);
        if (ready == 0)
            return 0;
        if (ready < 0 && snd_pcm_recover(FPcm, ready, 1) < 0)
            return -1;
        snd_pcm_sframes_t got = snd_pcm_readi(FPcm, Samples, snd_pcm_uframes_t(Frames));
        if (got == -EAGAIN)
            return 0;
        if (got < 0) // an overrun: start again, losing what was missed
            return snd_pcm_recover(FPcm, int(got), 1) < 0 ? -1 : 0;
        return int(got);
    }

  private:
    snd_pcm_t *FPcm;
    int FRate, FChannels;
};

class TAlsaOutput : public TAudioOutput {
  public:
    TAlsaOutput(snd_pcm_t *Pcm, int Channels) : FPcm(Pcm), FChannels(Channels) {}
    ~TAlsaOutput() override {
        snd_pcm_drain(FPcm);
        snd_pcm_close(FPcm);
    }
    bool Write(const int16_t *Samples, int Frames) override {
        while (Frames > 0) {
            snd_pcm_sframes_t put = snd_pcm_writei(FPcm, Samples, snd_pcm_uframes_t(Frames));
            if (put < 0) {
                // An underrun: start again where the sound goes on.
                if (snd_pcm_recover(FPcm, int(put), 1) < 0)
                    return false;
                continue;
            }
            Samples += put * FChannels;
            Frames -= int(put);
        }
        return true;
    }

  private:
    snd_pcm_t *FPcm;
    int FChannels;
};

} // namespace

std::unique_ptr<TAudioOutput> OpenAudioOutput(const AnsiString &Device, int Rate, int Channels, AnsiString &Error) {
    snd_lib_error_set_handler(QuietAlsa);
    snd_pcm_t *pcm = nullptr;
    if (Rate <= 0 || Channels <= 0 || snd_pcm_open(&pcm, Device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        Error = "The sound device \"" + Device + "\" cannot be opened.";
        return nullptr;
    }
    // Half a second of buffer: the player's thread hands sound over at the pace of the pictures.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(Channels),
                           unsigned(Rate), 1, 500'000) < 0) {
        snd_pcm_close(pcm);
        Error = "The sound device \"" + Device + "\" does not play this sound.";
        return nullptr;
    }
    return std::make_unique<TAlsaOutput>(pcm, Channels);
}

std::unique_ptr<TAudioCaptureSource> OpenAudioCaptureDevice(const AnsiString &Device, AnsiString &Error) {
    snd_lib_error_set_handler(QuietAlsa);
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, Device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) {
        Error = "The audio capture device \"" + Device + "\" cannot be opened.";
        return nullptr;
    }
    snd_pcm_hw_params_t *hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = 44100, channels = 2;
    const bool ok = snd_pcm_hw_params_any(pcm, hw) >= 0 &&
                    snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
                    snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) >= 0 &&
                    snd_pcm_hw_params_set_channels_near(pcm, hw, &channels) >= 0 &&
                    snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) >= 0 && snd_pcm_hw_params(pcm, hw) >= 0 &&
                    snd_pcm_prepare(pcm) >= 0 && snd_pcm_start(pcm) >= 0;
    if (!ok || channels == 0 || rate == 0) {
        snd_pcm_close(pcm);
        Error = "The audio capture device \"" + Device + "\" does not record 16-bit sound.";
        return nullptr;
    }
    return std::make_unique<TAlsaCapture>(pcm, int(rate), int(channels));
}
