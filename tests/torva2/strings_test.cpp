// The engine's texts: the names the settings rely on, the messages in
// Shift-JIS, none longer than the buffer the program gives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/kernel/codepage.h"

namespace {

// Loads the engine's texts by id and checks their bytes, their terminator and their encoding. Load
// puts each text in a buffer filled with this guard value and longer than the stated capacity, so
// a write past the end shows as a changed byte. The capacities in the table include the
// terminator.
constexpr char kGuard = 0x7F;

// The buffer the program gives an id, with guard bytes after it.
std::vector<char> Load(WORD id, size_t capacity) {
    std::vector<char> buffer(capacity + 8, kGuard);
    // The call is given no size, so the buffer has to be large enough for the id.
    EngineLoadString(id, buffer.data());
    return buffer;
}

TEST(EngineStrings, EveryTextFitsItsBufferAndIsShiftJis) {
    struct Case {
        WORD id;
        size_t capacity;
        const char* text;
        bool japanese;  // a message, in Shift-JIS
    };
    // CONTROL.INI, for example, needs 11 characters and a terminator, 12 of its 14 bytes.
    const Case cases[] = {
        {1000, 22, "PWProtected", false},
        {1001, 14, "CONTROL.INI", false},
        {1002, 22, "ScreenSaver", false},
        {1003, 16, "Password", false},
        {1004, 256, "新しいパスワードと確認用のパスワードが一致しません。\nもう一度入力してください。", true},
        {1005, 32, "パスワードの設定", true},
        {1006, 256, "古いパスワードが正しくありません。\nもう一度入力してください。", true},
        {1008, 255, "ヘルプを開けません。\nヘルプ ファイル PETAL.HLP があるか確かめてください。", true},
        {1009, 13, "PETAL.HLP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<char> buffer = Load(c.id, c.capacity);
        const char* end = static_cast<const char*>(std::memchr(buffer.data(), '\0', c.capacity));
        // This must stop the test, because the string below is built by reading up to the
        // terminator.
        ASSERT_NE(end, nullptr) << "no terminator inside the buffer";
        for (size_t i = c.capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard) << "written past the buffer";
        std::string text(buffer.data());
        // The comparison is byte by byte, so the literals in the table have to be compiled to
        // Shift-JIS as well.
        EXPECT_EQ(text, c.text);
        if (c.japanese) {
            std::string utf8 = layer::cp932::ToUtf8(text);
            // These three bytes are U+FFFD in UTF-8, the character that stands for undecodable
            // input.
            EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << "not Shift-JIS: " << utf8;
            EXPECT_EQ(layer::cp932::FromUtf8(utf8), text);
            // The eight characters of 1005 take 16 bytes in Shift-JIS and 24 in UTF-8; plain ASCII
            // would have equal sizes.
            EXPECT_NE(utf8.size(), text.size()) << "expected Japanese: " << utf8;
        }
    }
}

TEST(EngineStrings, DifferentMessagesForDifferentEvents) {
    EXPECT_NE(std::string(Load(1004, 256).data()), std::string(Load(1006, 256).data()));
    EXPECT_NE(std::string(Load(1006, 256).data()), std::string(Load(1008, 255).data()));
}

TEST(EngineStrings, UnknownIdGivesTheEmptyTextAndWritesNothingElse) {
    // 1007 is a gap between ids in use; the others lie below and above them.
    for (WORD id : {WORD{0}, WORD{999}, WORD{1007}, WORD{1010}, WORD{0xFFFF}}) {
        SCOPED_TRACE(id);
        // With a capacity of 1 there is room for the terminator alone.
        std::vector<char> buffer = Load(id, 1);
        EXPECT_EQ(buffer[0], '\0');
        for (size_t i = 1; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard);
    }
    // A null buffer has nothing to check afterwards: the call only has to return.
    EngineLoadString(1001, nullptr);
}

}  // namespace
