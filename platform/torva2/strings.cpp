// The engine's texts 1000 to 1009, each no longer than the buffer the
// program gives it (the capacity counts the terminator). The literals are
// compiled to Shift-JIS, so the checks below measure the bytes the program
// receives.
#include <algorithm>
#include <string>

#include "platform/torva2/strings.h"

#include "engine/engine.h"
#include "platform/kernel/kernel.h"
#include "platform/torva2/trace.h"

namespace {

struct Text {
    WORD id;
    int capacity;
    const char* text;
};

constexpr Text kTexts[] = {
    {1000, 22, "PWProtected"},
    {1001, 14, "CONTROL.INI"},
    {1002, 22, "ScreenSaver"},
    {1003, 16, "Password"},
    {1004, 256, "新しいパスワードと確認用のパスワードが一致しません。\nもう一度入力してください。"},
    {1005, 32, "パスワードの設定"},
    {1006, 256, "古いパスワードが正しくありません。\nもう一度入力してください。"},
    {1008, 255, "ヘルプを開けません。\nヘルプ ファイル PETAL.HLP があるか確かめてください。"},
    {1009, 13, "PETAL.HLP"},
};

constexpr bool Fits(const Text& t) { return static_cast<int>(std::char_traits<char>::length(t.text)) < t.capacity; }
static_assert(std::all_of(std::begin(kTexts), std::end(kTexts), Fits), "an engine text is longer than its buffer");

const Text* FindText(WORD id) {
    auto it = std::find_if(std::begin(kTexts), std::end(kTexts), [id](const Text& t) { return t.id == id; });
    return it == std::end(kTexts) ? nullptr : it;
}

}  // namespace

const char* layer::torva2::EngineText(WORD id) {
    const Text* t = FindText(id);
    return t ? t->text : nullptr;
}

// An unknown id gives the empty text: its buffer's size is not known, so
// nothing past the terminator is written.
void EngineLoadString(WORD id, LPSTR buffer) {
    const Text* t = FindText(id);
    if (buffer) {
        if (t)
            lstrcpyn(buffer, t->text, t->capacity);
        else
            buffer[0] = '\0';
    }
    layer::torva2::TraceCall("EngineLoadString",
                             std::to_string(id) + " -> " + layer::torva2::TraceText(t ? t->text : ""));
}
