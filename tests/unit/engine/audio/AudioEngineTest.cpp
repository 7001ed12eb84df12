/*
 * Tests sound playback without needing real sound hardware, by choosing SDL's audio driver through
 * environment variables. The disk driver writes the mixed output to a file whose samples can be
 * examined, and the dummy driver serves the tests that look only at states and ids. The variables
 * have to be set before a test first touches the engine, and the fixture ends the engine after
 * each test so that the next can open another driver. Sounds are generated as WAV data, and log
 * lines are collected to tell quiet success from reported failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RunLoop.h"
#include "TempDir.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace {

using engine::AudioEngine;
using testsupport::TempDir;

// A mono 16-bit WAV file of a sine tone.
std::string sineWav(double seconds, int rate = 22050, double frequency = 440.0) {
    // For the 0.3 seconds used here this is 6615 samples, or 13230 bytes of data.
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The peak of 12000 is well inside the 16-bit range, so the conversion cannot overflow,
        // and far above the limit that loudSamples uses.
        const auto value = static_cast<std::int16_t>(
            12000.0 * std::sin(2.0 * M_PI * frequency * i / static_cast<double>(rate)));
        // WAV stores the low byte first. Splitting the value by hand keeps the result independent
        // of the machine's byte order.
        data.push_back(static_cast<char>(value & 0xff));
        data.push_back(static_cast<char>((value >> 8) & 0xff));
    }
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    };
    const auto rateU = static_cast<std::uint32_t>(rate);
    // The size after "RIFF" leaves out the first 8 bytes of the file. The 36 covers "WAVE" (4),
    // the format chunk (8 + 16) and the data chunk's header (8). The later fields say one channel,
    // rate * 2 bytes per second, 2 bytes per sample and 16 bits.
    return "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVE" + "fmt " + u32(16) +
           u16(1) + u16(1) + u32(rateU) + u32(rateU * 2) + u16(2) + u16(16) + "data" +
           u32(static_cast<std::uint32_t>(data.size())) + data;
}

// Counts 16-bit samples whose magnitude shows sound rather than rounding noise.
std::size_t loudSamples(const std::string& raw) {
    std::size_t loud = 0;
    // Stopping at i + 1 skips an odd last byte, which can occur when the file is read while the
    // device thread is still writing it.
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        std::int16_t sample = 0;
        // Copying avoids reading a 16-bit value through a char pointer that may not be aligned for
        // it.
        std::memcpy(&sample, raw.data() + i, 2);
        if (std::abs(sample) > 256) {
            ++loud;
        }
    }
    return loud;
}

class AudioEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own tone file, so tests can load and unload it freely.
        testsupport::writeFile(dir.file("tone.wav"), sineWav(0.3));
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // The engine is a singleton and would otherwise keep its driver open for the next test. It
        // ends while the sink is still in place, since the sink refers to this fixture and is
        // removed just after.
        audio()->end();
        engine::setLogSink({});
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    AudioEngine* audio() { return AudioEngine::getInstance(); }

    TempDir dir;
    std::vector<std::string> logLines;
};

TEST_F(AudioEngineTest, PlayedEffectReachesTheMixedOutput) {
    const std::string output = dir.file("mixed.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // The disk driver reads the output path from this variable when the device opens, so it is set
    // before the preload below.
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);

    ASSERT_TRUE(audio()->preloadEffect(dir.file("tone.wav")));
    ASSERT_EQ(audio()->driverName(), "disk");
    // The device thread writes at the pace of playback, slower on a busy machine.
    ASSERT_TRUE(testsupport::waitFor([&] { return !testsupport::readFile(output).empty(); }, 30));
    EXPECT_EQ(loudSamples(testsupport::readFile(output)), 0u);  // an idle mixer writes silence

    // Started only after silence was confirmed, so loud samples found later must come from this
    // effect.
    const int id = audio()->playEffect(dir.file("tone.wav"), false, 1.0f, -0.5f, 0.8f);
    ASSERT_NE(id, AudioEngine::kInvalidId);
    EXPECT_TRUE(audio()->isEffectPlaying(id));
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return loudSamples(testsupport::readFile(output)) > 1000u; }, 30));
    audio()->end();
    EXPECT_TRUE(logLines.empty());
}

TEST_F(AudioEngineTest, EffectAndMusicControls) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string tone = dir.file("tone.wav");
    // Looping keeps the short tone from ending by itself between the checks, which would look like
    // a successful pause or stop.
    const int looping = audio()->playEffect(tone, true);
    ASSERT_NE(looping, AudioEngine::kInvalidId);
    audio()->pauseEffect(looping);
    EXPECT_FALSE(audio()->isEffectPlaying(looping));
    audio()->resumeEffect(looping);
    EXPECT_TRUE(audio()->isEffectPlaying(looping));
    audio()->unloadEffect(tone);  // halts the channel before freeing the sound
    EXPECT_FALSE(audio()->isEffectPlaying(looping));

    // The sound was just unloaded, so this call has to load it again.
    const int other = audio()->playEffect(tone, true);
    audio()->stopAllEffects();
    EXPECT_FALSE(audio()->isEffectPlaying(other));

    audio()->playBackgroundMusic(tone, true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->stopBackgroundMusic(true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(logLines.empty());
}

TEST_F(AudioEngineTest, WithoutADeviceItPlaysSilently) {
    // A driver that cannot open stands for a machine without sound hardware.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const int id = audio()->playEffect(dir.file("tone.wav"));
    // Callers still get a usable id, so game code needs no special case for a machine without
    // sound. The switch to the dummy driver costs one log line.
    EXPECT_NE(id, AudioEngine::kInvalidId);
    EXPECT_EQ(audio()->driverName(), "dummy");
    EXPECT_EQ(logLines.size(), 1u);
}

TEST_F(AudioEngineTest, MissingFilesLogAndGiveNoId) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Starts like a WAV file but has no valid content, so it fails in decoding and not in being
    // found.
    testsupport::writeFile(dir.file("noise.wav"), "RIFF not really a wave file");
    EXPECT_FALSE(audio()->preloadEffect(dir.file("missing.wav")));
    EXPECT_EQ(audio()->playEffect(dir.file("missing.wav")), AudioEngine::kInvalidId);
    EXPECT_EQ(audio()->playEffect(dir.file("noise.wav")), AudioEngine::kInvalidId);
    EXPECT_FALSE(audio()->preloadBackgroundMusic(dir.file("missing.ogg")));
    audio()->playBackgroundMusic(dir.file("missing.ogg"));
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->unloadEffect(dir.file("missing.wav"));
    audio()->stopEffect(AudioEngine::kInvalidId);
    // An id that was never handed out must be ignored, just like kInvalidId.
    audio()->stopEffect(12345);
    EXPECT_FALSE(audio()->isEffectPlaying(AudioEngine::kInvalidId));
    // Five load attempts fail above, and five lines are expected. Unloading an unknown file and
    // stopping unknown ids add none.
    EXPECT_EQ(logLines.size(), 5u);
}

}  // namespace
