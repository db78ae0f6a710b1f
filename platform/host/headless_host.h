// The headless host: a virtual clock that moves only when the program waits,
// an in-memory screen, and input from a script. Runs are deterministic: the
// same script gives the same snapshots, byte for byte.
#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/script.h"

namespace layer {

class HeadlessHost : public Host {
public:
    // The cursor starts at (cursorX, cursorY), the centre of the screen when negative.
    HeadlessHost(int width, int height, Script script, uint64_t until, int cursorX = -1, int cursorY = -1);

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    std::vector<Rect> monitors() const override { return monitors_; }
    uint64_t now() override { return now_; }
    // A fixed date, so that a run seeds its random numbers the same way each time.
    int64_t calendarTime() override { return kEpoch + static_cast<int64_t>(now_ / 1000); }
    std::optional<HostEvent> wait(std::optional<uint64_t> deadline) override;
    void present(const Surface& pixels, const std::vector<Rect>& changed) override;
    uint32_t* screenMemory() override;
    void initialCursor(int* x, int* y) const override;
    void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void setCursorLook(const CursorLook& shape) override { cursorLook_ = shape; }
    void warpCursor(int x, int y) override;
    void setTextInput(bool enabled) override { textInput_ = enabled; }
    bool soundAvailable() override { return sound_; }
    int openMusic(const std::string& hostPath) override;
    void setMusicVolume(int volume) override;
    bool playMusic(int music) override;
    void stopMusic() override;
    void closeMusic(int music) override;

    // The run has an audio device unless told otherwise. Nothing is heard:
    // the host takes any regular file as music and records what was done
    // with it, a line each ("<ms> sound open 1 /music/TUNE.WAV", "volume 60",
    // "play 1", "stop", "close 1"), also written to the sound log when set.
    void setSound(bool available) { sound_ = available; }
    void setSoundLog(std::ostream* out) { soundLog_ = out; }
    const std::vector<std::string>& soundRecord() const { return soundRecord_; }

    // The monitors the screen is made of; none: the screen is one.
    void setMonitors(std::vector<Rect> monitors) { monitors_ = std::move(monitors); }

    // Where "counters" lines of the script report the layer's live objects.
    void setReport(std::ostream* out) { report_ = out; }

    // True once the run went past its end time with the program still running.
    bool timedOut() const { return timedOut_; }
    bool cursorVisible() const { return cursorVisible_; }
    const CursorLook& cursorLook() const { return cursorLook_; }
    int cursorX() const { return pointerX_; }
    int cursorY() const { return pointerY_; }
    bool textInput() const { return textInput_; }
    // What shows on the screen.
    const Surface& screen() const { return showingMemory_ ? memory_ : composed_; }
    // Snapshots that could not be written.
    const std::string& errors() const { return errors_; }

private:
    static constexpr int64_t kEpoch = 725846400;  // 1993-01-01

    void takeSnapshot(const std::string& file);
    void recordSound(const std::string& event);

    int width_;
    int height_;
    // The screen's memory, that a window covering the screen draws into and
    // that shows as it is while that window is the screen; made when first
    // used. Other pixels presented show from a copy of their own.
    Surface memory_;
    bool memoryGiven_ = false;
    Surface composed_;
    bool showingMemory_ = true;
    std::vector<Rect> monitors_;
    Script script_;
    size_t next_ = 0;
    uint64_t now_ = 0;
    uint64_t until_;
    bool timedOut_ = false;
    bool cursorVisible_ = true;
    CursorLook cursorLook_;
    bool textInput_ = true;
    int pointerX_;
    int pointerY_;
    int startX_;
    int startY_;
    std::string errors_;
    std::ostream* report_ = nullptr;
    bool sound_ = true;
    std::set<int> musics_;
    int nextMusic_ = 1;
    std::vector<std::string> soundRecord_;
    std::ostream* soundLog_ = nullptr;
};

// Writes a surface as a 24-bit bottom-up BMP file.
bool WriteBmp24(const Surface& surface, const std::string& path);

}  // namespace layer
