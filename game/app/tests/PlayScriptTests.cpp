/*
 * Feeds short texts to playscript::parse and checks what comes back: operations with their line,
 * numbers and text on success, a message naming the line on failure. No command is executed, so no
 * running game or window is needed. The last test compares the two sources, a script and the
 * control channel, whose rules differ for a dump without a file name.
 */
#include <gtest/gtest.h>

#include "app/PlayScript.h"

using playscript::Op;

TEST(PlayScript, ParsesEveryCommand) {
    auto r = playscript::parse(
        "# a comment\n"
        "wait 1.5\n"
        "press 10 20\r\n"
        "move 11 21\n"
        "release 12 22\n"
        "tap 160 284\n"
        "drag 150 430 100 430 0.5\n"
        "key back\n"
        "type 猫 好き\n"
        "\n"
        "clock +3600\n"
        "clock 2026-01-02 03:04:05\n"
        "time-scale 60\n"
        "background 301\n"
        "capture out/yard.png\n"
        "dump out/yard.json\n"
        "quit\n");
    ASSERT_TRUE(r.ok) << r.error;
    // Of the 17 lines the comment and the blank one give no command. A wrong count stops the test
    // here, before the fixed indices below could run past the end.
    ASSERT_EQ(r.commands.size(), 15u);
    const Op ops[] = {Op::Wait, Op::Press, Op::Move, Op::Release, Op::Tap, Op::Drag, Op::KeyBack, Op::Type,
                      Op::ClockShift, Op::ClockSet, Op::TimeScale, Op::Background, Op::Capture, Op::Dump, Op::Quit};
    for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(r.commands[i].op, ops[i]) << i;
    EXPECT_EQ(r.commands[0].line, 2);
    EXPECT_DOUBLE_EQ(r.commands[0].numbers[0], 1.5);
    EXPECT_EQ(r.commands[5].numbers, (std::vector<double>{150, 430, 100, 430, 0.5}));
    EXPECT_EQ(r.commands[7].text, "猫 好き");
    EXPECT_DOUBLE_EQ(r.commands[8].numbers[0], 3600);
    EXPECT_EQ(r.commands[9].text, "2026-01-02 03:04:05");
    EXPECT_EQ(r.commands[12].text, "out/yard.png");
}

TEST(PlayScript, ErrorsNameTheLine) {
    // Besides wrong words these cover values of the right shape that are out of range: month 13, a
    // scale of 0, and 1e999, which is too large for a double.
    const std::pair<const char*, const char*> cases[] = {
        {"wait 1\njump 3\n", "line 2: unknown command 'jump'"},
        {"tap 10\n", "line 1: 'tap' needs X Y in design points"},
        {"wait x\n", "line 1: 'wait' needs one number of seconds, 0 or more"},
        {"wait -1\n", "line 1: 'wait' needs one number of seconds, 0 or more"},
        {"\n\nclock tomorrow\n", "line 3: 'clock' needs +SECONDS, -SECONDS or YYYY-MM-DD HH:MM:SS"},
        {"clock 2026-13-01 00:00:00\n", "line 1: 'clock' needs +SECONDS, -SECONDS or YYYY-MM-DD HH:MM:SS"},
        {"capture yard.jpg\n", "line 1: 'capture' needs one file name ending in .png"},
        {"key home\n", "line 1: 'key' knows only 'key back'"},
        {"type\n", "line 1: 'type' needs the text to type"},
        {"time-scale 0\n", "line 1: 'time-scale' needs one number above 0"},
        {"tap 1e999 2\n", "line 1: 'tap' needs X Y in design points"},
    };
    for (auto [script, error] : cases) {
        auto r = playscript::parse(script);
        EXPECT_FALSE(r.ok) << script;
        EXPECT_EQ(r.error, error) << script;
        // A failed parse hands back no commands, not even the valid wait 1 ahead of jump 3.
        EXPECT_TRUE(r.commands.empty());
    }
}

TEST(PlayScript, ABareDumpIsTheControlChannelsAnswer) {
    // On the channel `dump` alone sends the scene back; a script has nowhere
    // to send it, so there it still needs its file.
    auto channel = playscript::parse("dump\n", playscript::Source::Channel);
    ASSERT_TRUE(channel.ok) << channel.error;
    EXPECT_EQ(channel.commands.at(0).op, Op::Dump);
    EXPECT_TRUE(channel.commands.at(0).text.empty());
    auto script = playscript::parse("dump\n");
    EXPECT_FALSE(script.ok);
    EXPECT_EQ(script.error, "line 1: 'dump' needs one file name ending in .json");
    // Two names are refused on the channel as well.
    EXPECT_FALSE(playscript::parse("dump a b\n", playscript::Source::Channel).ok);
}
