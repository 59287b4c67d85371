/*
 * Checks how an interpreter picks its answer from a brain text: an exact stimulus first, then a
 * partial one, then the else block for a statement or a question. Most tests are tables whose
 * lines go through Respond with a scripted clock and generator, so that the response drawn is
 * known beforehand. Respond calls rand once to reseed and once more to draw when the block has a
 * response, so the helpers script two results before each answer. Problems gather in the fixture's
 * list of reports, which Ask clears after Load to leave only those of Respond. Other tests keep
 * one interpreter over several lines and brains, to show that what it remembers does not change
 * its answers.
 */
#include "library/ZString.h"
#include "tests/interpreter/EngineDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one call of Respond gave, copied out so that it outlives the returned string and the
// interpreter.
struct Answer {
    std::string text;
    // Told by comparing pointers, not text: a blank response also reads as "" but says nothing
    // about this flag.
    bool shared; // the answer is the shared empty string
    bool quit;
};

// The platform and the reports belong to the fixture, so they carry over from one Ask to the next
// within a test. A test that counts calls per row must call platform.Reset() before each Ask.
class RespondTest : public ::testing::Test {
protected:
    // Answers line from brain with the draw returning draw.
    Answer Ask(const std::string& brain, const std::string& line, int draw = 0)
    {
        // A new interpreter for every call, so no row can profit from what an earlier row left
        // behind.
        VurlInterpreter interpreter(new RecordingBlooper(reports), platform);
        interpreter.Load(brain.c_str());
        // Drops what Load reported; from here on the list holds the reports of Respond alone.
        reports.clear();
        // The 7 goes to the reseeding and draw to the choice of a response. In the other order
        // draw would only change the seed and the answer would hang on the 7.
        platform.randResults = { 7, draw };
        bool quit = false;
        char* answer = interpreter.Respond(line.c_str(), quit);
        // The text is copied and the pointer compared while answer is still valid, so z_del has to
        // come after this line. It is called for the shared empty string too.
        Answer result { answer, answer == z_empty(), quit };
        z_del(answer);
        return result;
    }

    // The next answer of a conversation with interpreter, the draw taking the last response.
    std::string Next(VurlInterpreter& interpreter, const char* line)
    {
        // Set anew for each line, since every answer uses up the reseeding result and then the
        // draw. The 0 picks the block's last response.
        platform.randResults = { 7, 0 };
        bool quit = false;
        char* answer = interpreter.Respond(line, quit);
        std::string text = answer;
        z_del(answer);
        return text;
    }

    ScriptedPlatform platform;
    std::vector<Report> reports;
};

// The brain is read from a fixture, and each expected text names the block that should have
// answered. The kind of line is settled by a question mark at its end, so "good morning?" passes
// by the exact stimulus and reaches the question else.
TEST_F(RespondTest, TriesExactThenPartialThenElseBlocks)
{
    struct Row {
        const char* name;
        std::string line;
        const char* expected;
    };
    // The split literals are needed: in "\xc3\x89" "COLE" the C is a hexadecimal digit and would
    // be read as part of the escape before it. The same goes for the c of "cole". The two accented
    // letters differ only in their second byte, 0x89 against 0xa9, and must stay different.
    const Row rows[] = {
        { "exact", "good morning", "Exact morning." },
        { "exact ignores ASCII case", "GOOD Morning", "Exact morning." },
        { "exact compares the line untrimmed", "good morning ", "Statement else." },
        { "exact is not a question's prefix", "good morning?", "Question else." },
        { "partial for statements", "bad weather", "Partial weather." },
        { "exact at the end wins over partial at the top", "nice weather", "Exact weather at the end." },
        { "partial ignores word boundaries", "bayou", "Partial you." },
        { "partial ignores case", "YOUR turn", "Partial you." },
        { "statement partial never answers a question", "are you there?", "Question else." },
        { "question partial", "What is YOUR AGE?", "Question about age." },
        { "stimulus trimmed of blanks and carriage return", "padded", "Exact padded." },
        { "no separator loses the first character", "ospace", "Exact without separator." },
        { "no separator, whole word misses", "nospace", "Statement else." },
        { "only ASCII capitals fold", "THE \xc3\x89" "COLE", "Accented." },
        { "accented small letter is another byte", "the \xc3\xa9" "cole", "Statement else." },
        { "marker inside a response is a stimulus", "the answer", "Riddle." },
        { "empty line is a statement", "", "Statement else." },
        { "question mark alone is a question", "?", "Question else." },
    };
    const std::string brain = FixtureBrain("selection.brn");
    // Stops here once, instead of letting every row fail for want of a brain.
    ASSERT_FALSE(brain.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Ask(brain, row.line).text, row.expected);
        // Falling back to an else block is a normal answer and must not be reported.
        EXPECT_TRUE(reports.empty());
    }
}

// Every character but a blank stays whole at the ends of stimuli and responses, in every
// script and in a file that is no UTF-8; only the ASCII capitals fold.
TEST_F(RespondTest, AnswersInEveryScriptWhole)
{
    struct Row {
        const char* name;
        std::string line;
        const char* expected;
        bool quit;
    };
    // Where a row expects "Je vous écoute…", no stimulus matched and the statement else answered;
    // "Je ne sais pas." is the question else. The full-width question mark row therefore shows
    // that only the ASCII mark makes a question. The Latin-1 rows use bytes that are not valid
    // UTF-8, which must come back unchanged.
    const Row rows[] = {
        { "accent ending a stimulus and a response", "café", "Un café", false },
        { "ASCII capitals fold beside an accent", "CAFé", "Un café", false },
        { "an accented capital does not fold", "CAFÉ", "Je vous écoute…", false },
        { "accent starting a stimulus", "école", "Voilà", false },
        { "accented capital starting the line", "École", "Je vous écoute…", false },
        { "accents at both ends, ellipsis ending the response", "été", "Continuez…", false },
        { "accent starting a response", "dobrý den", "Über alles", false },
        { "Greek", "γεια", "Γεια σου", false },
        { "Greek capitals do not fold", "ΓΕΙΑ", "Je vous écoute…", false },
        { "Cyrillic", "привет", "Здравствуй", false },
        { "Japanese stimulus and response", "こんにちは", "こんにちは", false },
        { "no-break spaces around the stimulus and the response trimmed", "oui", "Salut\xc2\xa0!", false },
        { "the line itself is not trimmed", "\xc2\xa0oui", "Je vous écoute…", false },
        { "ideographic spaces trimmed", "はい", "いいえ", false },
        { "a blank after a one-character partial stimulus", "xyz", "Partial x.", false },
        { "partial in Japanese", "どうもありがとう", "どういたしまして", false },
        { "question partial in Japanese", "お名前は?", "ポリグロットです。", false },
        { "a full-width question mark makes no question", "お名前は？", "Je vous écoute…", false },
        { "partial in Czech, emoji answer", "jeden čaj prosím", "🍵", false },
        { "emoji stimulus", "🙂", "😀", false },
        { "quit with an accented farewell", "au revoir", "À bientôt…", true },
        { "Latin-1 bytes kept", "caf\xe9", "Caf\xe9 \xe0 la Latin-1\xe9", false },
        { "Latin-1 stimulus not cut to ASCII", "caf", "Je vous écoute…", false },
        { "question else", "¿Qué?", "Je ne sais pas.", false },
    };
    const std::string brain = FixtureBrain("scripts.brn");
    ASSERT_FALSE(brain.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Answer answer = Ask(brain, row.line);
        EXPECT_EQ(answer.text, row.expected);
        // Only the farewell row expects true, so the other rows also show that an ordinary answer
        // leaves quit false.
        EXPECT_EQ(answer.quit, row.quit);
        EXPECT_TRUE(reports.empty());
    }
}

// The draw is taken modulo the number of responses and counted back from the last one. With three
// responses, 0 gives the third and 2 the first; 5 leaves 2 and gives the first again, and 7 leaves
// 1 and gives the second.
TEST_F(RespondTest, DrawCountsFromTheBlocksLastResponse)
{
    const std::string brain = "s>> pick\nr>> first\nr>> second\nr>> third\n<<<\n";
    struct Row {
        int draw;
        const char* expected;
    };
    const Row rows[] = { { 0, "third" }, { 1, "second" }, { 2, "first" }, { 5, "first" }, { 7, "second" } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.draw);
        EXPECT_EQ(Ask(brain, "pick", row.draw).text, row.expected);
    }
}

// Respond seeds with the clock, draws r, then seeds again with the clock times (r modulo 90) plus
// 1, kept to 32 bits. At 1000 both 5 and 95 give 5001, while 90 leaves 0 and gives 1. At
// 4000000000 with 89 the product plus 1 is 356000000001, which wraps to 3812681729.
TEST_F(RespondTest, ReseedsFromTheClockWithThirtyTwoBitWrap)
{
    // No blooper is given; the brain has the else block that the line needs.
    VurlInterpreter interpreter(nullptr, platform);
    interpreter.Load("e>>\nr>> one\n<<<\n");
    struct Row {
        std::time_t now;
        int r;
        std::vector<unsigned> seeds;
    };
    const Row rows[] = {
        { 1000, 5, { 1000u, 5001u } },
        { 1000, 95, { 1000u, 5001u } },
        { 1000, 90, { 1000u, 1u } },
        { 4000000000, 89, { 4000000000u, 3812681729u } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.r);
        // The counts and seeds below are those of a single Respond, so whatever Load or the row
        // before left must go first.
        platform.Reset();
        platform.now = row.now;
        // The first result is the r of the reseeding, the second the draw among the block's
        // responses.
        platform.randResults = { row.r, 0 };
        bool quit = false;
        z_del(interpreter.Respond("anything", quit));
        EXPECT_EQ(platform.seeds, row.seeds);
        EXPECT_EQ(platform.timeCalls, 2);
        EXPECT_EQ(platform.randCalls, 2);
    }
}

// Covers an interpreter that has loaded nothing as well as one that has loaded an empty text. Both
// answer with the shared empty string itself, hence the comparison of pointers and no z_del.
TEST_F(RespondTest, EmptyBrainIsReportedAndTouchesNoGenerator)
{
    VurlInterpreter interpreter(new RecordingBlooper(reports), platform);
    bool quit = false;
    EXPECT_EQ(interpreter.Respond("hello", quit), z_empty());
    interpreter.Load("");
    // Forgets everything reported up to here, including by Load, so that the list compared below
    // holds one report for each of the two calls that follow.
    reports.clear();
    EXPECT_EQ(interpreter.Respond("", quit), z_empty());
    // A line that looks like a brain's block is still only a line and does not fill the empty
    // brain.
    EXPECT_EQ(interpreter.Respond("s>> hi", quit), z_empty());
    const Report zeroLength { 1, "File is of zero length.", "" };
    EXPECT_EQ(reports, std::vector<Report>({ zeroLength, zeroLength }));
    // The counts run from the start of the test, so they cover the Respond before Load too.
    EXPECT_EQ(platform.timeCalls, 0);
    EXPECT_EQ(platform.randCalls, 0);
    EXPECT_TRUE(platform.seeds.empty());
    EXPECT_FALSE(quit);
}

// The else blocks are sought once a brain and kept: each Load must give its own brain's.
TEST_F(RespondTest, ElseBlocksFollowEachLoadedBrain)
{
    VurlInterpreter interpreter(new RecordingBlooper(reports), platform);
    // The second brain has its else blocks in the opposite order and behind another block, so
    // places kept from the first would be wrong. The third has no question else: it must answer ""
    // and not fall back on the second brain's question block.
    const struct {
        std::string brain;
        const char* statement; // the answer to a line no stimulus answers
        const char* question;
    } loads[] = {
        { "e>>\nr>> First.\n<<<\ne?>\nr>> First question.\n<<<\n", "First.", "First question." },
        { "s>> hi\nr>> Hi.\n<<<\ne?>\nr>> Second question.\n<<<\ne>>\nr>> Second.\n<<<\n", "Second.",
            "Second question." },
        { "e>>\nr>> Third.\n<<<\n", "Third.", "" },
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.statement);
        interpreter.Load(load.brain.c_str());
        // The first turn has to find the else blocks, the second can use the places kept by then;
        // both must give the same answers.
        for (int turn = 0; turn < 2; ++turn) {
            EXPECT_EQ(Next(interpreter, "so"), load.statement);
            EXPECT_EQ(Next(interpreter, "why?"), load.question);
        }
    }
}

// An interpreter that keeps few heads of a kind, so that a small brain's walks go past the
// bound.
class BoundedInterpreter : public VurlInterpreter {
public:
    // Hands the bound to the base's constructor with three arguments, the only difference from a
    // plain VurlInterpreter.
    BoundedInterpreter(ZBlooper* blooper, VurlPlatform& platform, int keptHeads)
        : VurlInterpreter(blooper, platform, keptHeads)
    {
    }
};

// The heads are kept from one line to the next: a conversation answered by one interpreter
// must get every answer a fresh interpreter gives, whatever the walks before it kept, and
// whether the walk stays within the heads kept or goes past them in the text.
TEST_F(RespondTest, LinesAnsweredOneAfterAnotherFromTheKeptHeads)
{
    // The order of the turns matters. "hello" and "goodbye" come back after other walks, and
    // "hello?" follows "hello" although as a question it must not reach the exact block.
    const std::string brain = FixtureBrain("conversation.brn");
    const struct {
        const char* line;
        const char* expected;
    } turns[] = {
        { "hello", "Exact at the top." },
        { "nothing here", "Statement else." },
        { "goodbye", "Exact at the end." },
        { "what about the weather", "Partial weather." },
        { "hello", "Exact at the top." },
        { "is it about the weather?", "Question weather." },
        { "and the seventh", "Exact seventh." },
        { "fifth", "Exact fifth." },
        { "sunny weather", "Partial weather." },
        { "is it raining?", "Question else." },
        { "hello?", "Question else." },
        { "a s>> marker inside", "Partial marker." },
        { "goodbye", "Exact at the end." },
    };
    // The small bounds make walks leave the kept heads at different places, while 100 is meant to
    // hold them all. The answers may not depend on the bound.
    for (int keptHeads : { 1, 2, 3, 5, 100 }) {
        SCOPED_TRACE("heads kept " + std::to_string(keptHeads));
        // One interpreter serves all the turns of a bound; a new one for each turn would never use
        // heads kept by an earlier line.
        BoundedInterpreter interpreter(new RecordingBlooper(reports), platform, keptHeads);
        interpreter.Load(brain.c_str());
        for (const auto& turn : turns) {
            SCOPED_TRACE(turn.line);
            EXPECT_EQ(Next(interpreter, turn.line), turn.expected);
        }
    }
}

// Load forgets the heads kept of the brain before: the second brain's heads stand elsewhere,
// and the first's kept places would give its own answers or none.
TEST_F(RespondTest, KeptHeadsFollowEachLoadedBrain)
{
    // The second brain repeats the stimuli of the first behind blocks of its own. "hi" is its
    // second exact stimulus, so with one head kept the walk has to go on in the text, and with 100
    // it need not. "also" is answered by the partial "so" inside it.
    const std::string first = "s>> hi\nr>> First hi.\n<<<\np>> so\nr>> First partial.\n<<<\ne>>\nr>> First else.\n<<<\n";
    const std::string second = "s>> yo\nr>> Second yo.\n<<<\np>> ok\nr>> Second ok.\n<<<\n"
                               "s>> hi\nr>> Second hi.\n<<<\np>> so\nr>> Second partial.\n<<<\ne>>\nr>> Second else.\n<<<\n";
    for (int keptHeads : { 1, 100 }) {
        SCOPED_TRACE("heads kept " + std::to_string(keptHeads));
        BoundedInterpreter interpreter(new RecordingBlooper(reports), platform, keptHeads);
        const struct {
            // A reference, so that the address tells which of the two brains a turn uses; a copy
            // would have its own address in each row.
            const std::string& brain;
            const char* line;
            const char* expected;
        } turns[] = {
            { first, "hi", "First hi." },
            { first, "also", "First partial." },
            { first, "nothing", "First else." },
            { second, "hi", "Second hi." },
            { second, "also", "Second partial." },
            { second, "yo", "Second yo." },
            { first, "yo", "First else." },
            { first, "hi", "First hi." },
        };
        // Null matches no brain, so the first turn loads one.
        const std::string* loaded = nullptr;
        for (const auto& turn : turns) {
            SCOPED_TRACE(turn.line);
            // Loads only when the brain changes. Loading before each turn would forget the heads
            // every time, and lines after the first would no longer be answered from kept ones.
            if (loaded != &turn.brain) {
                interpreter.Load(turn.brain.c_str());
                loaded = &turn.brain;
            }
            EXPECT_EQ(Next(interpreter, turn.line), turn.expected);
        }
    }
}

// The two else kinds do not stand in for each other: a question needs "e?>" and a statement "e>>".
// The report names the marker that was sought, and the answer is the shared empty string.
TEST_F(RespondTest, MissingElseBlockOfTheNeededKindIsReported)
{
    struct Row {
        const char* name;
        std::string brain;
        std::string line;
        const char* marker;
    };
    const Row rows[] = {
        { "question with only a statement else", "e>>\nr>> Go on.\n<<<\n", "why?", "e?>" },
        { "statement with only a question else", "e?>\nr>> No idea.\n<<<\n", "so", "e>>" },
        { "no blocks at all", "n>> Q\nv>> 5\n", "", "e>>" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Ask uses the fixture's platform, so without this the call counts of the rows would add
        // up.
        platform.Reset();
        Answer answer = Ask(row.brain, row.line);
        EXPECT_TRUE(answer.shared);
        EXPECT_EQ(reports, std::vector<Report>({ { 2, "Else marker not found: ", row.marker } }));
        EXPECT_EQ(platform.randCalls, 1) << "only the reseeding draws";
    }
}

// Each brain's shape is the point: blocks that are cut short or hold odd response lines.
TEST_F(RespondTest, BlocksOfOddShapes)
{
    // Here randCalls tells apart two ways of answering "": with 1 the block had no response to
    // draw from, with 2 a blank response was drawn.
    struct Row {
        const char* name;
        std::string brain;
        std::string line;
        int draw;
        const char* expected;
        int randCalls;
    };
    // Responses count only when they stand before an end marker, and each runs to the end of its
    // line. In "r>> left r>> right" both markers count: draw 0 takes the last and gives "right",
    // draw 1 takes the first and gives "left r>> right". For the same reason "kept <<<" keeps its
    // end marker. A walk looks for its own kind of marker only, so a "p>>" inside an exact
    // stimulus is found, while a second "s>>" belongs to the stimulus.
    const Row rows[] = {
        { "no response before the end marker", "s>> hi\n<<<\nr>> stray\n<<<\n", "hi", 0, "", 1 },
        { "no end marker at all", "s>> hi\nr>> unfinished\n", "hi", 0, "", 1 },
        { "else block without end marker", "e>>\nr>> unfinished\n", "x", 0, "", 1 },
        { "two markers on one line, last counted", "s>> two\nr>> left r>> right\n<<<\n", "two", 0, "right", 2 },
        { "two markers on one line, first counted", "s>> two\nr>> left r>> right\n<<<\n", "two", 1, "left r>> right", 2 },
        { "responses after the end marker are not candidates", "s>> one\nr>> inside\n<<<\nr>> outside\n<<<\n",
            "one", 1, "inside", 2 },
        { "end marker on a response line", "s>> one\nr>> kept <<<\nr>> beyond\n<<<\n", "one", 0, "kept <<<", 2 },
        { "exact marker ending the text", "e>>\nr>> fallback\n<<<\ns>>", "anything", 0, "fallback", 2 },
        { "partial marker ending the text", "e>>\nr>> fallback\n<<<\np>>", "anything", 0, "fallback", 2 },
        { "response trimmed", "s>> t\nr>>  \t padded \r\n<<<\n", "t", 0, "padded", 2 },
        { "blank response", "s>> t\nr>>    \n<<<\n", "t", 0, "", 2 },
        { "carriage-return lines", "s>> hi\r\nr>> Hello\r\n<<<\r\n", "HI", 0, "Hello", 2 },
        { "empty exact stimulus answers the empty line",
            "p>>  \nr>> Empty partial.\n<<<\ns>>   \nr>> Empty exact.\n<<<\ne>>\nr>> Else.\n<<<\n", "", 0,
            "Empty exact.", 2 },
        { "empty partial stimulus matches nothing", "p>>  \nr>> Empty partial.\n<<<\ne>>\nr>> Else.\n<<<\n",
            "words", 0, "Else.", 2 },
        { "marker inside its own kind's stimulus is skipped", "s>> one s>> two\nr>> Joined.\n<<<\ne>>\nr>> Else.\n<<<\n",
            "two", 0, "Else.", 2 },
        { "stimulus holding its own marker", "s>> one s>> two\nr>> Joined.\n<<<\n", "ONE s>> two", 0, "Joined.", 2 },
        { "partial marker inside an exact stimulus is read", "s>> x p>> rain\nr>> From inside.\n<<<\n", "heavy rain",
            0, "From inside.", 2 },
        { "only the first else block answers", "e>>\nr>> First.\n<<<\ne>>\nr>> Second.\n<<<\n", "x", 0,
            "First.", 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform.Reset();
        Answer answer = Ask(row.brain, row.line, row.draw);
        EXPECT_EQ(answer.text, row.expected);
        // Even a block cut short is passed over in silence: the answer is empty but nothing is
        // reported.
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(platform.randCalls, row.randCalls);
    }
}

// The line is compared with stimuli several characters at a time; the rows put the
// difference, or a byte next to the capitals, at every place such a comparison could miss.
// Eight characters go through the word-wide folding alone. Stimuli are trimmed, so the
// bytes from 128 up stand inside, where no blank is ever sought.
TEST_F(RespondTest, StimulusComparisonFoldsTheAsciiCapitalsOnly)
{
    // Each stimulus is tried in an exact and in a partial block. A partial one matches anywhere
    // inside the line, so it also matches wherever the exact one does.
    struct Row {
        const char* name;
        std::string stimulus;
        std::string line;
        bool exactMatches;
        bool partialMatches;
    };
    // A small letter is its capital with the bit 0x20 set, but the same bit also turns '@' into
    // '`', '[' into '{' and byte 0xc1 into 0xe1. Those rows fail if the folding sets the bit
    // without checking for A to Z.
    const Row rows[] = {
        { "capitals against small letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true, true },
        { "small letters against capitals", "what is the meaning of sentence 12", "WHAT IS THE MEANING OF SENTENCE 12",
            true, true },
        { "differs in the first character", "what is the meaning of sentence 12", "that is the meaning of sentence 12",
            false, false },
        { "differs in the last character", "what is the meaning of sentence 12", "what is the meaning of sentence 13",
            false, false },
        { "differs in the ninth character", "abcdefghijklmnop", "abcdefghXjklmnop", false, false },
        { "the first capital", "AAAAAAAA", "aaaaaaaa", true, true },
        { "the last capital", "ZZZZZZZZ", "zzzzzzzz", true, true },
        { "'@' before the capitals is no letter", "@@@@@@@@", "````````", false, false },
        { "'[' after the capitals is no letter", "[[[[[[[[", "{{{{{{{{", false, false },
        { "small letters are not made capitals", "`{`{`{`{", "@[@[@[@[", false, false },
        { "capitals between bytes from 128 up", "Z\xffZ\xffZ\xffZZ", "z\xffz\xffz\xffzz", true, true },
        { "'@' between bytes from 128 up", "@\xff@\xff@\xff@@", "`\xff`\xff`\xff``", false, false },
        { "bytes from 128 up with a capital's low bits", "a\xc1\xc2\xc3\xc4\xc5\xc6" "a",
            "a\xe1\xe2\xe3\xe4\xe5\xe6" "a", false, false },
        { "inside a longer line", "Quick Brown", "the QUICK brown fox", false, true },
        { "at the line's very end", "fox", "the quick brown FOX", false, true },
        { "one character", "x", "a X b", false, true },
        { "its pair split across words", "k b", "quick brown", false, true },
        { "longer than the line", "the quick brown fox", "quick brown", false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The else block makes a miss visible as "Else." instead of an empty answer with a report.
        const std::string tail = "\nr>> Matched.\n<<<\ne>>\nr>> Else.\n<<<\n";
        EXPECT_EQ(Ask("s>> " + row.stimulus + tail, row.line).text, row.exactMatches ? "Matched." : "Else.");
        EXPECT_EQ(Ask("p>> " + row.stimulus + tail, row.line).text, row.partialMatches ? "Matched." : "Else.");
    }
}

// Both seeds follow from the clock and the first draw, so with the clock stopped a second call
// goes through the same sequence and picks the same response.
TEST_F(RespondTest, SameSecondSameDraw)
{
    // The real generator: reseeding from an unchanged clock repeats the draw.
    struct FrozenClock : StandardPlatform {
        // Gives the time both ways, through out and as the result, as the C function does; out may
        // be null.
        std::time_t time(std::time_t* out) override
        {
            if (out)
                *out = 1234567;
            return 1234567;
        }
    } frozen;
    VurlInterpreter interpreter(nullptr, frozen);
    std::string brain = "e>>\n";
    // With 32 different responses two unrelated draws would seldom agree, so equal answers mean
    // something.
    for (int k = 0; k < 32; ++k)
        brain += "r>> answer " + std::to_string(k) + "\n";
    interpreter.Load((brain + "<<<\n").c_str());
    bool quit = false;
    char* first = interpreter.Respond("x", quit);
    char* second = interpreter.Respond("x", quit);
    EXPECT_STREQ(first, second);
    z_del(first);
    z_del(second);
}

TEST_F(RespondTest, SizesBeyondTheCustomaryBuffersAreServedWhole)
{
    std::string manyResponses = "s>> many\n";
    for (int k = 1; k <= 40; ++k)
        manyResponses += "r>> Response " + std::to_string(k) + "\n";
    manyResponses += "<<<\n";
    EXPECT_EQ(Ask(manyResponses, "many", 0).text, "Response 40");
    // Counting back 39 from the last of 40 responses gives the first.
    EXPECT_EQ(Ask(manyResponses, "many", 39).text, "Response 1");

    std::string longStimulus(300, 'k');
    std::string longResponse(2000, 'w');
    // The partial block stands first in the text and has the same stimulus as the exact one, so
    // the answer also shows which kind is tried first.
    std::string brain = "p>> " + longStimulus + "\nr>> " + longResponse + "\n<<<\ns>> " + longStimulus
        + "\nr>> exact long\n<<<\np>> needle\nr>> found the needle\n<<<\n";
    EXPECT_EQ(Ask(brain, std::string(300, 'K')).text, "exact long");
    // The extra x spoils the exact match, but the 300 letters still stand inside the line from its
    // second character on, and the partial block's 2000 characters must come back uncut.
    EXPECT_EQ(Ask(brain, "x" + std::string(300, 'K')).text, longResponse);
    std::string hugeLine = std::string(100000, 'h');
    // Replaces six characters by six, so the line keeps its 100000 characters and has the word
    // close to its end.
    hugeLine.replace(99000, 6, "NEEDLE");
    EXPECT_EQ(Ask(brain, hugeLine).text, "found the needle");
}

// Fills at least three megabytes with blocks that do not match, so the walk must pass thousands of
// exact stimuli before the one that answers.
TEST_F(RespondTest, MultiMegabyteBrainIsAnsweredFromItsEnd)
{
    std::string brain = "n>> Big\nv>> 5\n";
    for (int k = 0; brain.size() < 3 * 1024 * 1024; ++k)
        brain += "s>> filler " + std::to_string(k) + "\nr>> no\n<<<\np>> zz" + std::to_string(k) + "\nr>> no\n<<<\n";
    brain += "s>> the last line\nr>> Found at the end.\n<<<\n";
    EXPECT_EQ(Ask(brain, "The Last Line").text, "Found at the end.");
}

} // namespace
