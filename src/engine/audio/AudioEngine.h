#pragma once

#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

// Sound effects and one background music track on SDL_mixer. File names resolve through
// FileUtils. The device opens on first use; when no sound device can be opened the engine falls
// back to SDL's silent "dummy" driver, so every call keeps working and nothing is reported to
// the game as an error. Main thread only.
class AudioEngine {
  public:
    static constexpr int kInvalidId = -1;

    static AudioEngine* getInstance();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Effects. An effect id is valid until the effect ends; kInvalidId when nothing plays.
    bool preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);  // stops it where it plays
    // SDL_mixer has no pitch control: `pitch` is accepted and ignored. `pan` runs from -1 (left)
    // to 1 (right); `gain` from 0 to 1 scales the effects volume.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    void stopEffect(int id);
    void pauseEffect(int id);
    void resumeEffect(int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    bool isEffectPlaying(int id) const;
    void setEffectsVolume(float volume);  // 0..1, also for effects already playing
    float getEffectsVolume() const { return effectsVolume_; }

    // Background music, one track at a time.
    bool preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic(bool releaseData = false);
    bool isBackgroundMusicPlaying() const;        // playing and not paused
    void setBackgroundMusicVolume(float volume);  // 0..1
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // Stops everything, frees every sound and closes the device; the next call opens it again.
    void end();
    // The SDL audio driver in use ("dummy" when there is no device); empty while closed.
    std::string driverName() const;

  private:
    AudioEngine() = default;
    bool open();
    Mix_Chunk* chunkFor(const std::string& file);
    _Mix_Music* musicFor(const std::string& file);
    bool validChannel(int id) const;
    void applyChannelVolume(int channel);

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  // by resolved path
    std::map<std::string, _Mix_Music*> music_;  // by resolved path
    std::vector<float> channelGain_;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
};

}  // namespace engine
