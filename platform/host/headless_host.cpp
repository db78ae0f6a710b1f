/*
 * Runs a program without a display by playing a script against a virtual clock. wait() drives
 * everything: it takes script lines in order, moves the clock to their times, carries out
 * snapshot, counter and fault lines itself, and hands input back to the caller. present() and
 * screenMemory() decide which of two surfaces counts as the screen, and snapshots write that
 * surface out as a BMP. The music calls play nothing; they keep a set of open handles and log each
 * request with the clock's time.
 */
#include "platform/host/headless_host.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <ostream>

#include "platform/accounting.h"
#include "platform/kernel/host_file.h"

namespace layer {

// A start position past the edge is pulled onto the last pixel: cursorX 700 on a 640 wide screen
// gives 639. startX_ and startY_ copy the pointer members, so those must stay declared before them
// in the class.
HeadlessHost::HeadlessHost(int width, int height, Script script, uint64_t until, int cursorX, int cursorY)
    : width_(width),
      height_(height),
      memory_(Surface::Uniform(width, height, 0)),
      script_(std::move(script)),
      until_(until),
      pointerX_(cursorX < 0 ? width / 2 : std::min(cursorX, width - 1)),
      pointerY_(cursorY < 0 ? height / 2 : std::min(cursorY, height - 1)),
      startX_(pointerX_),
      startY_(pointerY_) {}

// Gives the position the run started with, even after the pointer has moved.
void HeadlessHost::initialCursor(int* x, int* y) const {
    *x = startX_;
    *y = startY_;
}

void HeadlessHost::recordSound(const std::string& event) {
    soundRecord_.push_back(std::to_string(now_) + " sound " + event);
    if (soundLog_) *soundLog_ << soundRecord_.back() << '\n';
}

int HeadlessHost::openMusic(const std::string& hostPath) {
    // 0 means the open failed; handles start at 1, so the two can't be confused.
    int music = 0;
    if (sound_) {
        if (host::OpenRegularFile(hostPath)) {
            do {
                music = nextMusic_;
                // Numbers wrap from INT_MAX to 1, and the loop then skips those still open.
                nextMusic_ = nextMusic_ == INT_MAX ? 1 : nextMusic_ + 1;
            } while (musics_.contains(music));
            musics_.insert(music);
        }
    }
    // Failed opens are recorded too, with handle 0.
    recordSound("open " + std::to_string(music) + ' ' + hostPath);
    return music;
}

void HeadlessHost::setMusicVolume(int volume) { recordSound("volume " + std::to_string(volume)); }

// The request is recorded before the handle is checked, so playing an unknown handle leaves a line
// as well and returns false.
bool HeadlessHost::playMusic(int music) {
    recordSound("play " + std::to_string(music));
    return musics_.contains(music);
}

void HeadlessHost::stopMusic() { recordSound("stop"); }

void HeadlessHost::closeMusic(int music) {
    recordSound("close " + std::to_string(music));
    musics_.erase(music);
}

// Queues no event; the new position shows up in the coordinates of later button events.
void HeadlessHost::warpCursor(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
}

std::optional<HostEvent> HeadlessHost::wait(std::optional<uint64_t> deadline) {
    for (;;) {
        if (timedOut_) return HostEvent{};
        // Nothing more happens after the end of the run.
        uint64_t limit = deadline ? std::min(*deadline, until_) : until_;
        if (next_ < script_.lines.size()) {
            const ScriptLine& line = script_.lines[next_];
            // Input due at the deadline comes before what the deadline is for;
            // a snapshot waits until everything due at its time has run.
            bool input = line.kind == ScriptLine::Kind::Input;
            // With a deadline of 100 and the end at 500, input at 100 is returned now, but a
            // snapshot at 100 waits for a later call. At 500 itself nothing can follow, so a
            // snapshot there is due at once.
            bool due = input ? line.time <= limit : line.time < limit || (line.time == until_ && limit == until_);
            if (line.time <= until_ && due) {
                // A line whose time has already passed runs late, without turning the clock back.
                now_ = std::max(now_, line.time);
                ++next_;
                if (line.kind == ScriptLine::Kind::Snapshot) {
                    takeSnapshot(line.file);
                    continue;
                }
                if (line.kind == ScriptLine::Kind::Counters) {
                    if (report_) *report_ << now_ << " counters " << Accounting::instance().summary() << '\n';
                    continue;
                }
                if (line.kind == ScriptLine::Kind::Fail) {
                    if (!Accounting::instance().failNth(line.fault, line.count))
                        errors_ += "unknown fault kind " + line.fault + "\n";
                    continue;
                }
                // A copy, since button events get their position filled in below and the script
                // stays as read.
                HostEvent e = line.event;
                if (e.type == HostEvent::Type::DisplayChanged) {
                    // One screen of the new size, its monitors none.
                    width_ = e.x;
                    height_ = e.y;
                    monitors_.clear();
                    pointerX_ = std::min(pointerX_, width_ - 1);
                    pointerY_ = std::min(pointerY_, height_ - 1);
                } else if (e.type == HostEvent::Type::MouseMove) {
                    pointerX_ = e.x;
                    pointerY_ = e.y;
                } else if (e.type == HostEvent::Type::ButtonDown || e.type == HostEvent::Type::ButtonUp) {
                    e.x = pointerX_;
                    e.y = pointerY_;
                }
                return e;
            }
        }
        // A deadline equal to until_ does not count as reached: the run ends instead.
        if (deadline && *deadline < until_) {
            now_ = std::max(now_, *deadline);
            return std::nullopt;
        }
        // The program waits past the end of the run.
        now_ = std::max(now_, until_);
        // From here on each call returns an End event at once.
        timedOut_ = true;
        return HostEvent{};
    }
}

// The pointer stays valid until a call after a size change replaces the memory, so callers must
// fetch it again then.
uint32_t* HeadlessHost::screenMemory() {
    // Once the screen took a new size the layer has let go of the old memory.
    if (memory_.width() != width_ || memory_.height() != height_) memory_ = Surface::Uniform(width_, height_, 0);
    memoryGiven_ = true;
    return memory_.data();
}

void HeadlessHost::present(const Surface& pixels, const std::vector<Rect>& changed) {
    // The surface is recognised by its address, not its contents.
    if (memoryGiven_ && pixels.data() == memory_.data()) {
        // The window that is the screen shows as it is; the copy goes.
        showingMemory_ = true;
        composed_ = Surface();
        return;
    }
    if (showingMemory_ || composed_.width() != width_ || composed_.height() != height_) {
        // What showed is where the parts not presented come from.
        const bool fromMemory =
            showingMemory_ && memoryGiven_ && memory_.width() == width_ && memory_.height() == height_;
        composed_ = fromMemory ? memory_ : Surface(width_, height_);
        showingMemory_ = false;
    }
    for (const Rect& c : changed) {
        // Clipping to both surfaces keeps the copy in bounds when the presented pixels and the
        // screen differ in size.
        const Rect r = c.intersect(composed_.bounds()).intersect(pixels.bounds());
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* src = pixels.row(y) + r.left;
            std::copy(src, src + r.width(), composed_.row(y) + r.left);
        }
    }
}

// A failed write is noted in errors_ and the run goes on.
void HeadlessHost::takeSnapshot(const std::string& file) {
    if (!WriteBmp24(screen(), file)) errors_ += "cannot write snapshot " + file + "\n";
}

bool WriteBmp24(const Surface& surface, const std::string& path) {
    int w = surface.width();
    int h = surface.height();
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
    uint32_t rowBytes = static_cast<uint32_t>((w * 3 + 3) & ~3);
    uint32_t imageBytes = rowBytes * static_cast<uint32_t>(h);
    // The zero fill supplies the row padding and the header fields not set below.
    std::vector<uint8_t> out(54 + imageBytes, 0);
    // Writes byte by byte, low byte first as BMP requires, whatever the machine's own byte order.
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + imageBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageBytes);
    put32(38, 2835);
    put32(42, 2835);
    for (int y = 0; y < h; ++y) {
        // The file's first row is the bottom of the picture: with h 480, y 0 reads row 479.
        const uint32_t* src = surface.row(h - 1 - y);
        uint8_t* dst = out.data() + 54 + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            uint32_t p = src[x];
            // Blue, green, red is the order BMP stores; the top byte of the pixel is dropped.
            dst[x * 3] = static_cast<uint8_t>(p);
            dst[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            dst[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

}  // namespace layer
