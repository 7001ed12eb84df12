#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr int kChannels = 32;

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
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

bool AudioEngine::open() {
    if (open_) {
        return true;
    }
    if (!openDevice()) {
        log("Audio: no sound device (%s); playing silently", SDL_GetError());
        // The variable would otherwise win over the hint.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool opened = openDevice();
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
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    Mix_AllocateChannels(kChannels);
    channelGain_.assign(kChannels, 1.0f);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    open_ = true;
    return true;
}

void AudioEngine::end() {
    if (!open_) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : chunks_) {
        Mix_FreeChunk(chunk);
    }
    chunks_.clear();
    for (auto& [path, music] : music_) {
        Mix_FreeMusic(music);
    }
    music_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

std::string AudioEngine::driverName() const {
    const char* name = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "";
}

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
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        log("Audio: cannot load %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[path] = chunk;
    return chunk;
}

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
    Mix_Music* music = Mix_LoadMUS(path.c_str());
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
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
        return;
    }
    // Freeing a chunk that a channel still plays would leave the mixer reading freed memory.
    for (int channel = 0; channel < kChannels; ++channel) {
        if (Mix_GetChunk(channel) == it->second) {
            Mix_HaltChannel(channel);
        }
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

int AudioEngine::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                            float gain) {
    Mix_Chunk* chunk = chunkFor(file);
    if (chunk == nullptr) {
        return kInvalidId;
    }
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        log("Audio: no free channel for %s", file.c_str());
        return kInvalidId;
    }
    channelGain_[static_cast<std::size_t>(channel)] = std::clamp(gain, 0.0f, 1.0f);
    applyChannelVolume(channel);
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);  // 255/255 removes the effect
    return channel;
}

bool AudioEngine::validChannel(int id) const {
    return open_ && id >= 0 && id < kChannels;
}

void AudioEngine::applyChannelVolume(int channel) {
    Mix_Volume(channel,
               mixerVolume(effectsVolume_ * channelGain_[static_cast<std::size_t>(channel)]));
}

void AudioEngine::stopEffect(int id) {
    if (validChannel(id)) {
        Mix_HaltChannel(id);
    }
}

void AudioEngine::pauseEffect(int id) {
    if (validChannel(id)) {
        Mix_Pause(id);
    }
}

void AudioEngine::resumeEffect(int id) {
    if (validChannel(id)) {
        Mix_Resume(id);
    }
}

void AudioEngine::stopAllEffects() {
    if (open_) {
        Mix_HaltChannel(-1);
    }
}

void AudioEngine::pauseAllEffects() {
    if (open_) {
        Mix_Pause(-1);
    }
}

void AudioEngine::resumeAllEffects() {
    if (open_) {
        Mix_Resume(-1);
    }
}

bool AudioEngine::isEffectPlaying(int id) const {
    return validChannel(id) && Mix_Playing(id) != 0 && Mix_Paused(id) == 0;
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) {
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
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        log("Audio: cannot play %s: %s", file.c_str(), Mix_GetError());
    }
}

void AudioEngine::pauseBackgroundMusic() {
    if (open_) {
        Mix_PauseMusic();
    }
}

void AudioEngine::resumeBackgroundMusic() {
    if (open_) {
        Mix_ResumeMusic();
    }
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!open_) {
        return;
    }
    Mix_HaltMusic();
    if (releaseData) {
        for (auto& [path, music] : music_) {
            Mix_FreeMusic(music);
        }
        music_.clear();
    }
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return open_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) {
        Mix_VolumeMusic(mixerVolume(musicVolume_));
    }
}

}  // namespace engine
