/*
 * Plays sound effects and background music through SDL_mixer, bound and opened on first need.
 * Playing or preloading goes through chunkFor() or musicFor(), which resolve the file, look in
 * their cache and call open() only when something must be loaded. An effect's id is its mixer
 * channel, and its loudness is the effects volume times the gain kept for that channel. While
 * `open_` is true, g_mixer is set and the channels exist, so the other calls check that flag
 * first. end() frees everything and returns to the closed state, from which a later load can open
 * again.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

namespace engine {

namespace {

// Also the size of channelGain_ and the limit for effect ids, which run from 0 to 31.
constexpr int kChannels = 32;

// The mixer's functions. The desktop opens SDL_mixer when sound is first wanted, not with the
// program: the mixer and the decoders it needs (FluidSynth, JACK, PulseAudio, libsndfile...)
// would cost every start several milliseconds of relocations before the first frame. The
// browser build links it in.
#define BZ_MIXER_FUNCTIONS(X, P) \
    X(P, OpenAudio)              \
    X(P, Init)                   \
    X(P, AllocateChannels)       \
    X(P, VolumeMusic)            \
    X(P, HaltChannel)            \
    X(P, HaltMusic)              \
    X(P, FreeChunk)              \
    X(P, FreeMusic)              \
    X(P, CloseAudio)             \
    X(P, Quit)                   \
    X(P, LoadWAV)                \
    X(P, LoadMUS)                \
    X(P, GetChunk)               \
    X(P, PlayChannel)            \
    X(P, SetPanning)             \
    X(P, Volume)                 \
    X(P, Pause)                  \
    X(P, Resume)                 \
    X(P, Playing)                \
    X(P, Paused)                 \
    X(P, PlayMusic)              \
    X(P, PauseMusic)             \
    X(P, ResumeMusic)            \
    X(P, PlayingMusic)           \
    X(P, PausedMusic)

// The one list makes both these slots and the binding in loadMixer(), so a mixer function has to
// be added there before it can be called through g_mixer.
struct Mixer {
    BZ_MIXER_FUNCTIONS(BZ_FUNCTION_SLOT, Mix_)
};

// Null when the mixer cannot be opened (`why` then says why).
const Mixer* loadMixer(std::string& why) {
    static Mixer mixer;
    return BZ_BIND_FUNCTIONS(BZ_MIXER_FUNCTIONS, Mix_, "libSDL2_mixer-2.0.so.0", mixer, why)
               ? &mixer
               : nullptr;
}

const Mixer* g_mixer = nullptr;  // set by the first open(); every call below comes after it

// Maps 0..1 onto the mixer's whole-number scale, which ends at 128: 0.5 gives 64. Clamping first
// keeps values outside the range from reaching the mixer.
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (g_mixer->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Balances the successful init above. SDL counts these calls, and the audio subsystem has
        // to be shut down again before open() can try another driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

AudioEngine::~AudioEngine() {
    end();
}

// Does nothing when already open. A missing sound device still counts as success through SDL's
// dummy driver, so channels and ids keep working without sound; false means that no mixer or no
// driver could be opened.
bool AudioEngine::open() {
    if (open_) {
        return true;
    }
    if (g_mixer == nullptr) {
        // The static initializer runs once, so a library that failed to bind is not tried again.
        // The reason is static too, because later calls still log it.
        static std::string why;
        static const Mixer* loaded = loadMixer(why);
        if (loaded == nullptr) {
            log("Audio: SDL_mixer cannot be opened (%s); playing silently", why.c_str());
            return false;
        }
        g_mixer = loaded;
    }
    if (!openDevice()) {
        log("Audio: no sound device (%s); playing silently", SDL_GetError());
        // The variable would otherwise win over the hint.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool opened = openDevice();
        // Undone whether or not the dummy driver opened, so that an open() after end() looks for a
        // real device first.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!opened) {
            log("Audio: cannot open the silent driver either (%s)", SDL_GetError());
            return false;
        }
    }
    // The mixer marks a paused channel with the tick count of the pause, and a count of 0 reads
    // as "not paused": wait out the first millisecond of SDL's clock.
    while (SDL_GetTicks() == 0) {
        SDL_Delay(1);
    }
    g_mixer->Init(MIX_INIT_OGG | MIX_INIT_MP3);
    g_mixer->AllocateChannels(kChannels);
    // Must be filled before an effect plays, as playEffect() and applyChannelVolume() index it by
    // channel.
    channelGain_.assign(kChannels, 1.0f);
    // A volume set while closed was only stored, so it is handed to the mixer here.
    g_mixer->VolumeMusic(mixerVolume(musicVolume_));
    open_ = true;
    return true;
}

// The order matters: playback stops before its data is freed, and the data is freed while the
// mixer is still open. Both volumes are kept for a later open(). A second call, such as the one
// from the destructor, returns at once.
void AudioEngine::end() {
    if (!open_) {
        return;
    }
    g_mixer->HaltChannel(-1);
    g_mixer->HaltMusic();
    for (auto& [path, chunk] : chunks_) {
        g_mixer->FreeChunk(chunk);
    }
    chunks_.clear();
    for (auto& [path, music] : music_) {
        g_mixer->FreeMusic(music);
    }
    music_.clear();
    g_mixer->CloseAudio();
    g_mixer->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

std::string AudioEngine::driverName() const {
    const char* name = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
    // SDL gives null when no driver is active, and a std::string must not be built from null.
    return name != nullptr ? name : "";
}

// The cache key is the full path, so different names for one file share a chunk. Failures are not
// stored: the next request tries, and logs, again. The returned chunk belongs to the cache and
// must not be freed by the caller.
Mix_Chunk* AudioEngine::chunkFor(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        log("Audio: no sound file \"%s\"", file.c_str());
        return nullptr;
    }
    if (auto it = chunks_.find(path); it != chunks_.end()) {
        return it->second;
    }
    if (!open()) {
        return nullptr;
    }
    Mix_Chunk* chunk = g_mixer->LoadWAV(path.c_str());
    if (chunk == nullptr) {
        log("Audio: cannot load %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[path] = chunk;
    return chunk;
}

// Follows the same steps as chunkFor() with a cache of its own, since the mixer loads and frees
// music through separate functions.
_Mix_Music* AudioEngine::musicFor(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        log("Audio: no music file \"%s\"", file.c_str());
        return nullptr;
    }
    if (auto it = music_.find(path); it != music_.end()) {
        return it->second;
    }
    if (!open()) {
        return nullptr;
    }
    Mix_Music* music = g_mixer->LoadMUS(path.c_str());
    if (music == nullptr) {
        log("Audio: cannot load %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    music_[path] = music;
    return music;
}

bool AudioEngine::preloadEffect(const std::string& file) {
    return chunkFor(file) != nullptr;
}

void AudioEngine::unloadEffect(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    // Finding an entry also proves that the mixer is open, because end() empties the cache; the
    // calls below need no check of their own.
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
        return;
    }
    // Freeing a chunk that a channel still plays would leave the mixer reading freed memory.
    for (int channel = 0; channel < kChannels; ++channel) {
        if (g_mixer->GetChunk(channel) == it->second) {
            g_mixer->HaltChannel(channel);
        }
    }
    g_mixer->FreeChunk(it->second);
    chunks_.erase(it);
}

int AudioEngine::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                            float gain) {
    Mix_Chunk* chunk = chunkFor(file);
    if (chunk == nullptr) {
        return kInvalidId;
    }
    // Channel -1 asks for the first free one. The last argument counts repeats, so 0 plays once
    // and -1 repeats without end.
    const int channel = g_mixer->PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        log("Audio: no free channel for %s", file.c_str());
        return kInvalidId;
    }
    // A channel keeps its volume from one sound to the next, so the gain is stored and applied
    // anew for each effect.
    channelGain_[static_cast<std::size_t>(channel)] = std::clamp(gain, 0.0f, 1.0f);
    applyChannelVolume(channel);
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Only the side away from the pan is lowered: 0.5 gives 128 left and 255 right, and -1 gives
    // 255 and 0.
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    g_mixer->SetPanning(channel, left, right);  // 255/255 removes the effect
    // The id names this effect only until the channel is given to another one.
    return channel;
}

bool AudioEngine::validChannel(int id) const {
    return open_ && id >= 0 && id < kChannels;
}

// Needs an open mixer and a channel in range. An effects volume of 0.5 and a gain of 0.5 give
// 0.25, which the mixer gets as 32.
void AudioEngine::applyChannelVolume(int channel) {
    g_mixer->Volume(channel,
                    mixerVolume(effectsVolume_ * channelGain_[static_cast<std::size_t>(channel)]));
}

void AudioEngine::stopEffect(int id) {
    if (validChannel(id)) {
        g_mixer->HaltChannel(id);
    }
}

void AudioEngine::pauseEffect(int id) {
    if (validChannel(id)) {
        g_mixer->Pause(id);
    }
}

void AudioEngine::resumeEffect(int id) {
    if (validChannel(id)) {
        g_mixer->Resume(id);
    }
}

void AudioEngine::stopAllEffects() {
    if (open_) {
        g_mixer->HaltChannel(-1);
    }
}

void AudioEngine::pauseAllEffects() {
    if (open_) {
        g_mixer->Pause(-1);
    }
}

void AudioEngine::resumeAllEffects() {
    if (open_) {
        g_mixer->Resume(-1);
    }
}

bool AudioEngine::isEffectPlaying(int id) const {
    // The mixer counts a paused channel as playing, so both states have to be asked.
    return validChannel(id) && g_mixer->Playing(id) != 0 && g_mixer->Paused(id) == 0;
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) {
        // Scaling from the stored gains keeps effects in proportion: at 0.5, gains of 1 and 0.5
        // become 64 and 32. While closed only the volume is stored, and playEffect() applies it
        // later.
        for (int channel = 0; channel < kChannels; ++channel) {
            applyChannelVolume(channel);
        }
    }
}

bool AudioEngine::preloadBackgroundMusic(const std::string& file) {
    return musicFor(file) != nullptr;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Mix_Music* music = musicFor(file);
    if (music == nullptr) {
        return;
    }
    // Here the count is the number of plays, not repeats as for effects, so 1 plays the music
    // once.
    if (g_mixer->PlayMusic(music, loop ? -1 : 1) != 0) {
        log("Audio: cannot play %s: %s", file.c_str(), Mix_GetError());
    }
}

void AudioEngine::pauseBackgroundMusic() {
    if (open_) {
        g_mixer->PauseMusic();
    }
}

void AudioEngine::resumeBackgroundMusic() {
    if (open_) {
        g_mixer->ResumeMusic();
    }
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!open_) {
        return;
    }
    g_mixer->HaltMusic();
    if (releaseData) {
        // Releases all loaded music, not just the piece that was playing, so each one is loaded
        // from its file again when next asked for. Halting first ensures that none is still in
        // use.
        for (auto& [path, music] : music_) {
            g_mixer->FreeMusic(music);
        }
        music_.clear();
    }
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return open_ && g_mixer->PlayingMusic() != 0 && g_mixer->PausedMusic() == 0;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) {
        g_mixer->VolumeMusic(mixerVolume(musicVolume_));
    }
}

}  // namespace engine
