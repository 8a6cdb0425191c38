// The update history's reader, on whatever a full disk or another program left in the file.
// The first byte sets the size of the pieces the rest is fed in, as reads of the file bring
// them; the second the longest line read, short here so that lines too long to read are
// cheap to come by. Beyond not crashing: read in pieces it reads as it does at once; the damaged
// lines are named in order, each within the file's lines; what is held stays within its bounds; and
// each attempt read, written back as one line as a rewrite of the file does, reads back the same,
// so that a rewrite loses nothing it kept.
#include "Require.h"
#include "core/HistoryReader.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>

namespace {

bool SameContents(const HistoryContents& a, const HistoryContents& b) {
    return a.attempts == b.attempts && a.damaged == b.damaged && a.moreDamaged == b.moreDamaged &&
           a.olderAttempts == b.olderAttempts && a.lines == b.lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t piece = std::size_t{data[0]} + 1;
    const std::size_t longest = std::size_t{data[1]} * 16;
    const std::span text(reinterpret_cast<const char*>(data) + 2, size - 2);

    const HistoryContents whole = HistoryReader::Parse(
        QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), longest);
    HistoryReader reader(longest);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        reader.Feed(text.subspan(at, std::min(piece, text.size() - at)));
    }
    Require(SameContents(reader.Finish(), whole));

    // Every line counted, the last one even without its line end.
    std::size_t lines = 0;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    lines += !text.empty() && text.back() != '\n' ? 1 : 0;
    Require(whole.lines == lines);
    Require(whole.damaged.size() <= HistoryReader::kMostDamagedNamed);
    Require(whole.moreDamaged == 0 || whole.damaged.size() == HistoryReader::kMostDamagedNamed);
    std::size_t last = 0;
    for (const HistoryDamage& d : whole.damaged) {
        Require(d.line > last && d.line <= whole.lines);
        last = d.line;
    }
    Require(whole.attempts.size() <= HistoryReader::kMostAttempts);

    std::set<QString> ids;
    for (const HistoryRecord& attempt : whole.attempts) {
        Require(!attempt.id.isEmpty());
        Require(ids.insert(attempt.id).second);
        const HistoryContents again = HistoryReader::Parse(HistoryLine(attempt.ToJson()));
        Require(again.damaged.empty() && again.attempts.size() == 1);
        Require(again.attempts.front() == attempt);
    }
    return 0;
}
