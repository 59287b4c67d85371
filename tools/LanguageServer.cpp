// vurl-brain lsp: a Language Server Protocol server over standard input and output, built on
// the same analysis as check and why, so an editor shows what those commands say as the
// author types.

#include "analysis/BrainAnalysis.h"
#include "interpreter/BrainFormat.h"
#include "tools/BrainReplay.h"
#include "tools/BrainTool.h"
#include "tools/ToolJson.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The protocol's error codes (JSON-RPC's and the protocol's own).
constexpr int kParseError = -32700;
// Sent for a request that names no method, and also for a request that arrives after shutdown.
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

// The protocol's numbers for what the server says: the full text with each change, the
// severities, and the kinds of symbol the outline shows.
constexpr int kFullTextSync = 1;
constexpr int kErrorSeverity = 1;
constexpr int kWarningSeverity = 2;
constexpr int kInformationSeverity = 3;
constexpr int kNamespaceSymbol = 3;
constexpr int kStringSymbol = 15;
constexpr int kKeySymbol = 20;

// Messages are framed by a Content-Length header; the body of one is held whole, so the
// largest is bounded: a brain the program would load, as JSON, with room for its escapes.
constexpr std::size_t kLargestMessage = 128u << 20;
// More digits than any length up to that one has, and a header line longer than any a
// client sends: beyond either the input is no framing to read on by.
constexpr std::size_t kLongestLengthDigits = 12;
// Line holds the unread buffer against this only when the buffer has no line end in it, so a large
// body that arrived together with its header does not trip the limit.
constexpr std::size_t kLongestHeaderLine = 65536;
// Header lines end in a carriage return and a line feed.
constexpr std::string_view kHeaderLineEnd = "\r\n";

// Standard input, one framed message at a time.
class MessageReader {
public:
    // The next message's body; nullopt when the input has ended (or a header is malformed
    // beyond reading on, which leaves nothing to frame the rest by).
    std::optional<std::string> Next()
    {
        // Headers are read up to the first blank line that follows a valid Content-Length; if that
        // header is repeated, the last one counts. The body is then taken by byte count alone, so
        // it may contain line ends of its own. A length of 0 is accepted and gives an empty body,
        // which Run answers with a parse error.
        std::size_t length = 0;
        bool haveLength = false;
        for (;;) {
            std::optional<std::string> line = Line();
            if (!line)
                return std::nullopt;
            if (line->empty()) {
                if (haveLength)
                    break;
                continue; // stray blank lines between messages
            }
            // Header names are compared without regard to case, so "CONTENT-LENGTH: 52" also gives
            // 52. The value is cut from the line as it came.
            const std::string lower = Lower(*line);
            const std::string key = "content-length:";
            if (lower.compare(0, key.size(), key) == 0) {
                const std::string value = Trimmed(line->substr(key.size()));
                // These checks have to come before stoull, which throws on text without a number
                // and would accept a sign. Twelve digits fit in 64 bits, so the comparison with
                // the largest message sees the true value.
                if (value.empty() || value.size() > kLongestLengthDigits
                    || value.find_first_not_of("0123456789") != std::string::npos)
                    return std::nullopt;
                length = std::stoull(value);
                if (length > kLargestMessage)
                    return std::nullopt;
                haveLength = true;
            }
            // Other headers (Content-Type) say nothing we need.
        }
        std::string body;
        // The body may already be in the buffer behind its header or may take many reads. If the
        // input ends halfway, the partial message is dropped.
        while (buffer.size() < length) {
            if (!Fill())
                return std::nullopt;
        }
        body = buffer.substr(0, length);
        // What lies behind the body is the start of the next message and has to stay in the buffer
        // for the next call.
        buffer.erase(0, length);
        return body;
    }

private:
    // Takes the next header line off the front of the buffer, without its line end, reading more
    // input until one is there. An empty string is a blank line; nullopt means that the input
    // ended or the line is too long.
    std::optional<std::string> Line()
    {
        for (;;) {
            const std::size_t end = buffer.find(kHeaderLineEnd);
            if (end != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + kHeaderLineEnd.size());
                return line;
            }
            if (buffer.size() > kLongestHeaderLine)
                return std::nullopt;
            if (!Fill())
                return std::nullopt;
        }
    }

    // Appends whatever one read gives, blocking until there is at least one byte. A read broken
    // off by a signal is tried again; the end of the input and any other error both come back as
    // false.
    bool Fill()
    {
        char chunk[65536];
        for (;;) {
            const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            buffer.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
    }

    // Changes ASCII letters only, so the result does not depend on the locale and bytes of 0x80
    // and above stay as they are.
    static std::string Lower(std::string s)
    {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    static std::string Trimmed(const std::string& s)
    {
        const std::size_t first = s.find_first_not_of(" \t");
        if (first == std::string::npos)
            return "";
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    }

    // Bytes read but not yet handed out: Fill appends at the back, Line and Next take from the
    // front.
    std::string buffer;
};

// One write to a pipe may take fewer bytes than offered, so this goes on from where the last one
// stopped. False means that the output is gone, perhaps with part of the bytes already written.
bool WriteAll(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// What the client counts a position's character in: UTF-16 code units by default, or UTF-8
// bytes when both sides say so.
enum class PositionUnit { Utf16CodeUnit, Utf8Byte };

// The UTF-16 code units of a character of length UTF-8 bytes: a character of four bytes is
// beyond the Basic Multilingual Plane, a surrogate pair.
int Utf16Units(std::size_t length)
{
    constexpr std::size_t kLongestSequence = 4;
    // So a two-byte "é" counts 1 and a four-byte emoji counts 2.
    return length == kLongestSequence ? 2 : 1;
}

// Where each line of a text starts, and the conversion between byte columns and the client's
// position units.
class LineMap {
public:
    // Keeps a reference to the text, not a copy, so the text must outlive the map and must not
    // change while the map is in use. The methods here build a new map for each request or
    // publication.
    LineMap(const std::string& text, PositionUnit unit)
        : text(text)
        , unit(unit)
    {
        // The first line starts at 0 even in an empty text, so there is at least one entry.
        // "ab\ncd" gives 0 and 3; a text that ends in a line feed gets a last, empty line that
        // starts at the text's size.
        starts.push_back(0);
        for (std::size_t k = 0; k < text.size(); ++k)
            if (text[k] == '\n')
                starts.push_back(k + 1);
    }

    // Zero-based line and byte column to the client's character on that line.
    int Character(int line, int byteColumn) const
    {
        // Byte columns are already the client's unit here and are passed on as they are; the
        // clamping to the line's end below applies to UTF-16 only.
        if (unit == PositionUnit::Utf8Byte)
            return byteColumn;
        const std::size_t start = Start(line);
        const std::size_t end
            = std::min(start + static_cast<std::size_t>(std::max(byteColumn, 0)), LineEnd(line));
        // For the line "a", a four-byte emoji, "b", byte column 5 gives 1 + 2 = 3 units. A column
        // inside a character counts that whole character.
        int units = 0;
        for (std::size_t k = start; k < end;) {
            const std::size_t length = SequenceLength(k);
            units += Utf16Units(length);
            k += length;
        }
        return units;
    }

    // The byte offset of the client's (line, character), clamped to the line.
    std::size_t Offset(int line, int character) const
    {
        const std::size_t start = Start(line);
        const std::size_t end = LineEnd(line);
        if (unit == PositionUnit::Utf8Byte)
            return std::min(start + static_cast<std::size_t>(std::max(character, 0)), end);
        std::size_t k = start;
        for (int units = 0; k < end && units < character;) {
            const std::size_t length = SequenceLength(k);
            units += Utf16Units(length);
            k += length;
        }
        return std::min(k, end);
    }

    // A zero-based line's length in the client's units, its line break left out.
    int Length(int line) const { return Character(line, static_cast<int>(LineEnd(line) - Start(line))); }

    int LineOf(std::size_t offset) const
    {
        return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    }

    // A line past the last one starts at the end of the text, so ranges on it come out empty
    // instead of reading out of bounds.
    std::size_t Start(int line) const
    {
        if (line < 0)
            return 0;
        return static_cast<std::size_t>(line) < starts.size() ? starts[static_cast<std::size_t>(line)]
                                                              : text.size();
    }

private:
    std::size_t LineEnd(int line) const
    {
        // The byte before the next line's start is the line feed itself, and that is where this
        // line ends.
        std::size_t end = static_cast<std::size_t>(line + 1) < starts.size()
            ? starts[static_cast<std::size_t>(line + 1)] - 1
            : text.size();
        end = std::max(end, Start(line));
        if (end > Start(line) && text[end - 1] == '\r')
            --end;
        return end;
    }

    // The length of the UTF-8 sequence at k (1 for a byte that does not start one).
    std::size_t SequenceLength(std::size_t k) const
    {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        // The first byte gives the length: 0xC0 to 0xDF two bytes, 0xE0 to 0xEF three, 0xF0 to
        // 0xF7 four. The result is at least 1 even for malformed text, so the loops that step by
        // it make progress.
        const std::size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
        if (k + length > text.size())
            return 1;
        // Every following byte must have the form 10xxxxxx. If one does not, the lead byte counts
        // alone, so a broken sequence cannot swallow a line break.
        for (std::size_t j = 1; j < length; ++j)
            if ((static_cast<unsigned char>(text[k + j]) & 0xC0) != 0x80)
                return 1;
        return length;
    }

    const std::string& text;
    PositionUnit unit;
    std::vector<std::size_t> starts;
};

// One open brain, analysed whenever its text changes.
struct Document {
    std::string text;
    int version = 0;
    // Built from text by Update and replaced with it, so the two always describe the same state.
    // The request handlers read it without a null check, which holds because Update fills it in
    // the same call that creates the entry.
    std::unique_ptr<BrainReplay> replay;
};

const char* KindText(const std::string& marker)
{
    // The markers are told apart one by one and the last return takes whatever is left, so a new
    // kind of block needs a case of its own here or it will be described as an else block for
    // questions.
    if (marker == BrainFormat::kExact)
        return "exact stimulus: answers a line equal to it, ASCII letters in any case";
    if (marker == BrainFormat::kPartial)
        return "partial stimulus for statements: answers a statement (a line not ending in \"?\") that "
               "contains it";
    if (marker == BrainFormat::kPartialQuestion)
        return "partial stimulus for questions: answers a question (a line ending in \"?\") that contains it";
    if (marker == BrainFormat::kElse)
        return "else block for statements: answers a statement no stimulus answers";
    return "else block for questions: answers a question no stimulus answers";
}

std::string EffectText(const std::string& response)
{
    // This test comes first and looks anywhere in the response, because a word item turns the
    // other markers into plain text. The tests below look only at the very beginning.
    if (response.find(BrainFormat::kWordItem) != std::string::npos)
        return "rebuilds the answer from the user's words (any \"<q>\", \"<b>\" or \"<sys>\" in it stays "
               "text)";
    if (response.compare(0, BrainFormat::kQuit.size(), BrainFormat::kQuit) == 0)
        return "answers, then ends the conversation";
    if (response.compare(0, BrainFormat::kBox.size(), BrainFormat::kBox) == 0)
        return "shows the rest in a box; the answer is empty";
    if (response.compare(0, BrainFormat::kShell.size(), BrainFormat::kShell) == 0)
        return "runs the rest as a shell command; the answer is empty";
    return "answers with its text";
}

// Handles one message at a time, from reading to reply, so no method has to expect the documents
// to change under it. The flags at the end give the protocol's phases: before initialize, in use,
// after shutdown, and done.
class LanguageServer {
public:
    int Run()
    {
        MessageReader reader;
        while (!exited) {
            std::optional<std::string> body = reader.Next();
            if (!body)
                break;
            // Parsing with exceptions turned off yields a discarded value for bad JSON. The
            // framing is still intact then, so the loop can report the error and go on with the
            // next message.
            Json message = Json::parse(*body, nullptr, false);
            if (message.is_discarded() || !message.is_object()) {
                // The id is null because none could be read from the message. A batch, which is a
                // JSON array, ends up here too.
                Error(nullptr, kParseError, "the message is not a JSON object");
                continue;
            }
            Handle(message);
        }
        // The protocol's rule: 0 after a shutdown request, else 1.
        return shutdown ? 0 : 1;
    }

private:
    void Handle(const Json& message)
    {
        // The presence of an id is what tells a request, which must be answered, from a
        // notification, which must not be. The error replies below depend on it.
        const bool isRequest = message.contains("id");
        const Json id = isRequest ? message["id"] : Json(nullptr);
        if (!message.contains("method") || !message["method"].is_string()) {
            if (isRequest && !message.contains("result") && !message.contains("error"))
                Error(id, kInvalidRequest, "a request needs a method");
            return; // a response to a request of ours: we send none
        }
        const std::string method = message["method"];
        const Json params = message.value("params", Json::object());
        // Handled ahead of the phase checks, so exit works at any time. Without a shutdown before
        // it, Run returns 1.
        if (method == "exit") {
            exited = true;
            return;
        }
        if (method == "initialize") {
            Initialize(id, params);
            return;
        }
        if (!initialized) {
            if (isRequest)
                Error(id, kServerNotInitialized, "initialize first");
            return;
        }
        // From here on requests are refused and notifications dropped; only the methods handled
        // above still work.
        if (shutdown) {
            if (isRequest)
                Error(id, kInvalidRequest, "the server is shutting down");
            return;
        }
        // The handlers read their parameters with at and typed conversions, which throw when a
        // field is missing or has the wrong type. The catch below turns that into one error reply,
        // so the handlers need no checks of their own.
        try {
            if (method == "shutdown") {
                // Only sets the phase: Run keeps reading until exit or the end of the input, and
                // then takes its result from this flag.
                shutdown = true;
                Reply(id, nullptr);
            } else if (method == "textDocument/didOpen") {
                const Json& document = params.at("textDocument");
                Update(document.at("uri"), document.at("text"), document.value("version", 0));
            } else if (method == "textDocument/didChange") {
                // With full-text sync a change carries the whole text, so of several changes only
                // the last matters and the ones before it are not analysed. An empty list leaves
                // the document as it is.
                const Json& changes = params.at("contentChanges");
                if (!changes.empty())
                    Update(params.at("textDocument").at("uri"), changes.back().at("text"),
                        params.at("textDocument").value("version", 0));
            } else if (method == "textDocument/didClose") {
                const std::string uri = params.at("textDocument").at("uri");
                documents.erase(uri);
                // An empty list clears what the client still shows for the document; erasing it
                // here alone would leave the old marks standing.
                Notify(
                    "textDocument/publishDiagnostics", { { "uri", uri }, { "diagnostics", Json::array() } });
            } else if (method == "textDocument/hover") {
                Reply(id, Hover(params));
            } else if (method == "textDocument/documentSymbol") {
                Reply(id, Symbols(params));
            } else if (method == "textDocument/definition") {
                Reply(id, Definition(params));
            } else if (method == "textDocument/codeAction") {
                Reply(id, CodeActions(params));
            } else if (method == "vurl/why") {
                Reply(id, Why(params));
            } else if (isRequest) {
                // A notification with an unknown method gets no answer. The client's "initialized"
                // passes through here in that way.
                Error(id, kMethodNotFound, "unknown method " + method);
            }
        } catch (const Json::exception& error) {
            if (isRequest)
                Error(id, kInvalidParams, std::string("malformed params: ") + error.what());
        }
    }

    void Initialize(const Json& id, const Json& params)
    {
        // UTF-16 code units are the protocol's default; bytes when the client offers them,
        // which spares it and us the conversion.
        unit = PositionUnit::Utf16CodeUnit;
        if (params.is_object() && params.contains("capabilities")) {
            // A client that leaves out either field gets an empty default, and so stays with
            // UTF-16.
            const Json positions = params["capabilities"]
                                       .value("general", Json::object())
                                       .value("positionEncodings", Json::array());
            for (const Json& encoding : positions)
                if (encoding == "utf-8")
                    unit = PositionUnit::Utf8Byte;
        }
        initialized = true;
        Reply(id,
            { { "capabilities",
                  { { "positionEncoding", unit == PositionUnit::Utf16CodeUnit ? "utf-16" : "utf-8" },
                      { "textDocumentSync", { { "openClose", true }, { "change", kFullTextSync } } },
                      { "hoverProvider", true }, { "documentSymbolProvider", true },
                      { "definitionProvider", true },
                      { "codeActionProvider", { { "codeActionKinds", { "quickfix" } } } } } },
                { "serverInfo", { { "name", "vurl-brain" }, { "version", VURL_VERSION } } } });
    }

    // Opening and changing both come through here: the entry is created or reused, the whole brain
    // analysed anew, and the findings sent at once. Replacing the replay destroys the old one, so
    // nothing taken from an earlier analysis may be kept across this call.
    void Update(const std::string& uri, const std::string& text, int version)
    {
        Document& document = documents[uri];
        document.text = text;
        document.version = version;
        document.replay = std::make_unique<BrainReplay>(text);
        Publish(uri, document);
    }

    // A one-based line and byte column to the client's range, up to the end of the line.
    Json Range(const LineMap& lines, int line, int column) const
    {
        const int zeroLine = std::max(line - 1, 0);
        return { { "start",
                     { { "line", zeroLine }, { "character", lines.Character(zeroLine, column - 1) } } },
            { "end", { { "line", zeroLine }, { "character", lines.Length(zeroLine) } } } };
    }

    // Sends the complete list each time, since a publication replaces the one before it. A brain
    // without findings therefore sends an empty list, which removes the old marks.
    void Publish(const std::string& uri, const Document& document)
    {
        LineMap lines(document.text, unit);
        Json diagnostics = Json::array();
        for (const BrainAnalysis::Diagnostic& d : document.replay->Analysis().Diagnostics()) {
            const int severity = d.severity == BrainAnalysis::Severity::Error ? kErrorSeverity
                : d.severity == BrainAnalysis::Severity::Warning              ? kWarningSeverity
                                                                              : kInformationSeverity;
            Json diagnostic = { { "range", Range(lines, d.line, d.column) }, { "severity", severity },
                { "source", "vurl-brain" }, { "message", d.text } };
            if (!d.name.empty())
                diagnostic["code"] = d.name;
            if (!d.related.empty()) {
                diagnostic["relatedInformation"] = Json::array();
                for (const BrainAnalysis::Place& place : d.related)
                    diagnostic["relatedInformation"].push_back(
                        { { "location",
                              { { "uri", uri }, { "range", Range(lines, place.line, place.column) } } },
                            { "message", place.text } });
            }
            diagnostics.push_back(diagnostic);
        }
        // The version tells the client which state of the text these ranges belong to.
        Notify("textDocument/publishDiagnostics",
            { { "uri", uri }, { "version", document.version }, { "diagnostics", diagnostics } });
    }

    // Returns null for a document that is not open, and each caller picks its own empty result. A
    // missing uri throws and becomes an invalid-params reply. The pointer leads into the map and
    // holds until that document is closed.
    const Document* Find(const Json& params) const
    {
        auto it = documents.find(params.at("textDocument").at("uri").get<std::string>());
        return it == documents.end() ? nullptr : &it->second;
    }

    // The one-based line of a request's position.
    static int LineOf(const Json& params) { return params.at("position").at("line").get<int>() + 1; }

    Json Hover(const Json& params) const
    {
        const Document* document = Find(params);
        if (!document)
            return nullptr;
        const int line = LineOf(params);
        const BrainAnalysis& analysis = document->replay->Analysis();
        std::string text;
        // A line is matched first against a block's own line and then against the lines of its
        // responses, and the first match ends the search. The character in the request is not
        // used, so hovering anywhere on the line gives the same text.
        for (const BrainAnalysis::Block& block : analysis.Blocks()) {
            if (block.line == line) {
                text = "**" + block.marker + (block.stimulus.empty() ? "" : " " + block.stimulus)
                    + "**: " + KindText(block.marker) + ".\n\n";
                // Gathers the errors and warnings on the block's line. Notes are left out, since a
                // note alone does not count here as something that keeps the block from answering.
                std::string never;
                for (const BrainAnalysis::Diagnostic& d : analysis.Diagnostics())
                    if (d.line == line && d.severity != BrainAnalysis::Severity::Note)
                        never += "- " + d.text + "\n";
                text += never.empty() ? "Nothing in the brain keeps it from answering.\n\n"
                                      : "Note:\n" + never + "\n";
                text += "Responses:\n";
                std::vector<BrainAnalysis::Response> responses = analysis.ResponsesOf(block);
                if (responses.empty())
                    text += "- none: the answer is empty\n";
                for (const BrainAnalysis::Response& response : responses)
                    text += "- line " + std::to_string(response.line) + ": " + response.text + " ("
                        + EffectText(response.text) + ")\n";
                break;
            }
            for (const BrainAnalysis::Response& response : analysis.ResponsesOf(block)) {
                if (response.line != line)
                    continue;
                text = "**Response** of the block at line " + std::to_string(block.line) + " (" + block.marker
                    + (block.stimulus.empty() ? "" : " " + block.stimulus) + "): " + EffectText(response.text)
                    + ".";
            }
            if (!text.empty())
                break;
        }
        // On a line that belongs to no block or response, a null result tells the client that
        // there is nothing to show.
        if (text.empty())
            return nullptr;
        return { { "contents", { { "kind", "markdown" }, { "value", text } } } };
    }

    Json Symbols(const Json& params) const
    {
        const Document* document = Find(params);
        if (!document)
            return Json::array();
        LineMap lines(document->text, unit);
        Json symbols = Json::array();
        for (const BrainAnalysis::Block& block : document->replay->Analysis().Blocks()) {
            std::vector<BrainAnalysis::Response> responses = document->replay->Analysis().ResponsesOf(block);
            const int first = block.line - 1;
            const int last = responses.empty() ? first : responses.back().line - 1;
            const Json range = { { "start", { { "line", first }, { "character", 0 } } },
                { "end", { { "line", last }, { "character", lines.Length(last) } } } };
            // The protocol wants this range to lie inside the full one. It does, as it runs from
            // the block's column to the end of the block's first line.
            const Json selection = Range(lines, block.line, block.column);
            // A key for an exact stimulus, a string for a partial one, a namespace for an else block.
            const bool partial
                = block.marker == BrainFormat::kPartial || block.marker == BrainFormat::kPartialQuestion;
            const int kind = block.marker == BrainFormat::kExact ? kKeySymbol
                : partial                                        ? kStringSymbol
                                                                 : kNamespaceSymbol;
            // An else block has no stimulus, so its marker stands in for the name, which the
            // protocol does not allow to be empty.
            symbols.push_back({ { "name", block.stimulus.empty() ? block.marker : block.stimulus },
                { "detail", block.marker }, { "kind", kind }, { "range", range },
                { "selectionRange", selection } });
        }
        return symbols;
    }

    // Leads from a line with a finding to the place that finding refers to. Findings without a
    // related place are passed over, and the first one that has any decides, with its first place.
    Json Definition(const Json& params) const
    {
        const Document* document = Find(params);
        if (!document)
            return nullptr;
        const int line = LineOf(params);
        LineMap lines(document->text, unit);
        for (const BrainAnalysis::Diagnostic& d : document->replay->Analysis().Diagnostics()) {
            if (d.line != line || d.related.empty())
                continue;
            const BrainAnalysis::Place& place = d.related.front();
            return { { "uri", params.at("textDocument").at("uri") },
                { "range", Range(lines, place.line, place.column) } };
        }
        return nullptr;
    }

    Json CodeActions(const Json& params) const
    {
        const Document* document = Find(params);
        Json actions = Json::array();
        if (!document)
            return actions;
        const std::string uri = params.at("textDocument").at("uri");
        LineMap lines(document->text, unit);
        const BrainAnalysis& analysis = document->replay->Analysis();
        // Both ends count, so a cursor without a selection still gets the fixes of its line. The
        // fixes come from the stored analysis, not from the diagnostics the client sends along.
        const int first = params.at("range").at("start").at("line").get<int>() + 1;
        const int last = params.at("range").at("end").at("line").get<int>() + 1;
        for (const BrainAnalysis::Diagnostic& d : analysis.Diagnostics()) {
            if (d.line < first || d.line > last)
                continue;
            for (const Fix& fix : Fixes(lines, d)) {
                const Json range = { { "start", { { "line", fix.line }, { "character", fix.start } } },
                    { "end", { { "line", fix.line }, { "character", fix.end } } } };
                Json edits = Json::array();
                edits.push_back({ { "range", range }, { "newText", fix.text } });
                Json changes = Json::object();
                // The protocol's edit maps each document's uri to a list of edits; here that is
                // one document with one edit.
                changes[uri] = edits;
                actions.push_back({ { "title", fix.title }, { "kind", "quickfix" },
                    { "edit", { { "changes", changes } } } });
            }
        }
        return actions;
    }

    // A mechanical repair: replace [start, end) on a zero-based line with text.
    struct Fix {
        std::string title;
        int line;
        int start;
        int end;
        std::string text;
    };

    // The analysis's fix-its for a diagnostic, in the client's units.
    std::vector<Fix> Fixes(const LineMap& lines, const BrainAnalysis::Diagnostic& d) const
    {
        std::vector<Fix> fixes;
        for (const BrainAnalysis::Diagnostic::FixIt& fix : d.fixes) {
            const int line = fix.line - 1;
            // Start and end are converted separately, because a length in bytes is not a length in
            // the client's units. Column 5 with length 3 becomes the characters at byte columns 4
            // and 7; length 0 makes both equal, which is an insertion.
            fixes.push_back({ fix.title, line, lines.Character(line, fix.column - 1),
                lines.Character(line, fix.column - 1 + fix.length), fix.text });
        }
        return fixes;
    }

    Json Why(const Json& params)
    {
        auto it = documents.find(params.at("textDocument").at("uri").get<std::string>());
        if (it == documents.end())
            return nullptr;
        const std::string uri = it->first;
        // The line is cut as the record and test commands cut theirs, so the explanation is about
        // the same input they would replay.
        return WhyJson(*it->second.replay, uri, CutLongLine(params.at("line").get<std::string>()));
    }

    void Send(const Json& message)
    {
        // Text from a brain may not be valid UTF-8, on which dump throws by default; replacing the
        // bad bytes lets the message go out. The header must give the size in bytes of exactly
        // this string.
        const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (!WriteAll("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body))
            exited = true; // the client has gone
    }

    // A null result is still written out, because a response has to carry either a result or an
    // error.
    void Reply(const Json& id, const Json& result)
    {
        Send({ { "jsonrpc", "2.0" }, { "id", id }, { "result", result } });
    }

    void Error(const Json& id, int code, const std::string& text)
    {
        Send({ { "jsonrpc", "2.0" }, { "id", id }, { "error", { { "code", code }, { "message", text } } } });
    }

    // Carries no id, so the client sends no response to it.
    void Notify(const std::string& method, const Json& params)
    {
        Send({ { "jsonrpc", "2.0" }, { "method", method }, { "params", params } });
    }

    // The open documents by uri, exactly as the client writes it: two spellings of one file are
    // two entries.
    std::map<std::string, Document> documents;
    PositionUnit unit = PositionUnit::Utf16CodeUnit;
    bool initialized = false;
    bool shutdown = false;
    // Set by the exit notification or by a failed write; Run looks at it before reading the next
    // message.
    bool exited = false;
};

} // namespace

int LanguageServerCommand()
{
    LanguageServer server;
    return server.Run();
}
