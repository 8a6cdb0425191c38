// How much room a text takes on a terminal, and how a message is wrapped to fit it: at
// spaces in English, between characters in Japanese, and never inside a word, a number,
// an address or an option.
#include "terminal/TextWidth.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(TextWidth, WideCharactersTakeTwoColumns) {
    const struct {
        std::string text;
        int columns;
    } cases[] = {
        {"", 0},
        {"16/32 blocks", 12},
        {"ブロック", 8},
        {"10.77.0.2 親機", 14},
        // The bar's blocks, the arrow and the ellipsis are one column each, as terminals
        // draw them.
        {"█░→…", 4},
        {"（root）", 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayColumns(c.text), c.columns) << c.text;
    }
}

TEST(TextWidth, ACutNeverHalvesAWideCharacter) {
    EXPECT_EQ(CutToColumns("16/32 ブロック", 11), "16/32 ブロ");
    EXPECT_EQ(CutToColumns("16/32 ブロック", 10), "16/32 ブロ");
    EXPECT_EQ(CutToColumns("ブロ", 3), "ブ");
    EXPECT_EQ(CutToColumns("16/32 blocks", 40), "16/32 blocks");
}

TEST(TextWidth, ALongMessageIsWrappedBetweenWords) {
    const struct {
        const char* why;
        std::string text;
        int columns;
        std::string wrapped;
    } cases[] = {
        {"a line that fits keeps its spaces", "10.77.0.2        base unit   Ver.1.20", 40,
         "10.77.0.2        base unit   Ver.1.20"},
        {"English breaks at spaces, which go there",
         "A firewall on this computer may be dropping the answers that come to UDP port "
         "12104.",
         20,
         "A firewall on this\ncomputer may be\ndropping the answers\nthat come to UDP\n"
         "port 12104."},
        {"an option, an address and a path are never broken; wider than a row, they have "
         "one of their own",
         "name it with --address=10.77.0.2 or see /var/lib/zel-updater/history.jsonl now", 16,
         "name it with\n--address=10.77.0.2\nor see\n/var/lib/zel-updater/history.jsonl\nnow"},
        {"a command breaks at its spaces alone, not at its hyphen or its slash",
         "firewall-cmd --add-port=12104/udp", 20, "firewall-cmd\n--add-port=12104/udp"},
        {"each line on its own, and an empty one stays",
         "The base unit was not found.\n\nufw allow 12104/udp", 16,
         "The base unit\nwas not found.\n\nufw allow\n12104/udp"},
        {"Japanese breaks between characters", "アップデート中です。途中で止めないでください。", 16,
         "アップデート中で\nす。途中で止めな\nいでください。"},
        {"never before 。 or 、, nor inside （root）",
         "管理者（root）として次のどちらかを実行すると受け取れるようになります。", 10,
         "管理者\n（root）と\nして次のど\nちらかを実\n行すると受\nけ取れるよ\nうになりま\nす。"},
        {"a number or an address among Japanese stays whole", "UDPポート12104に届く応答", 8,
         "UDPポー\nト12104\nに届く応\n答"},
        {"the address and its Latin words among Japanese",
         "10.77.0.2 が Ver.1.30 以降のバージョンで応答するのを最大 90 秒待っています…", 20,
         "10.77.0.2 が\nVer.1.30 以降のバー\nジョンで応答するのを\n最大 90 秒待っていま\nす…"},
        {"an indented line keeps its indent before its first word, also where that word is "
         "wider than a row",
         "  10.77.0.2  Ver.1.30  eth0", 8, "  10.77.0.2\nVer.1.30\neth0"},
        {"no width: as it is", "a b c", 0, "a b c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrapToColumns(c.text, c.columns), c.wrapped) << c.why;
    }
}

// The rows a line takes once the terminal has wrapped it, as for a status line drawn
// before the terminal was made narrower.
TEST(TextWidth, RowsALineTakesOnATerminal) {
    const std::string line65 = "[████████████░░░░░░░░░░░░] 16/32 ブロック  320/640 KiB  2.5 MiB/s";
    const struct {
        std::string text;
        int columns;
        int rows;
    } cases[] = {
        {"", 20, 1},
        {std::string(40, 'x'), 40, 1},
        {std::string(41, 'x'), 40, 2},
        {line65, 80, 1},
        {line65, 40, 2},
        {line65, 20, 4},
        // A wide character that does not fit at a row's end starts the next.
        {"ああ", 3, 2},
        {"x", 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RowsTaken(c.text, c.columns), c.rows) << c.text << " at " << c.columns;
    }
}

} // namespace
