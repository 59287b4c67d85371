#!/usr/bin/env python3
"""vurl-brain lsp spoken to as an editor's client speaks to it, over its standard input and
output: what it publishes must be exactly what check finds, at the right characters."""

import json
import os
import select
import subprocess
import sys
import tempfile
import unittest

VURL_BRAIN = sys.argv.pop(1)

# Planted faults behind wide characters, so a column counted in bytes would be off: "☕" is
# three bytes and one UTF-16 unit, "😀" four bytes and two units.
BRAIN = (
    "n>> Café ☕\n"
    "v>> 5\n"
    "s>> hey\n"
    "r>> ☕ 😀 Hi @@2\n"
    "r> Aye.\n"
    "<<<\n"
    "p>> tea\n"
    "r>> Tea!\n"
    "<<<\n"
    "p>> green tea\n"
    "r>> Green.\n"
    "<<<\n"
    "e>>\n"
    "r>> Hm.\n"
    "<<<\n"
)


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


class Client:
    def __init__(self):
        self.process = subprocess.Popen([VURL_BRAIN, "lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.buffer = b""
        self.next_id = 1

    def send_raw(self, body):
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def send(self, message):
        message = dict(message, jsonrpc="2.0")
        self.send_raw(json.dumps(message).encode())

    def receive(self, timeout=10):
        while True:
            header_end = self.buffer.find(b"\r\n\r\n")
            if header_end >= 0:
                headers = self.buffer[:header_end].decode()
                length = int(headers.split("Content-Length:")[1].split("\r\n")[0])
                start = header_end + 4
                if len(self.buffer) >= start + length:
                    body = self.buffer[start:start + length]
                    self.buffer = self.buffer[start + length:]
                    return json.loads(body)
            ready, _, _ = select.select([self.process.stdout], [], [], timeout)
            if not ready:
                raise AssertionError("the server said nothing for %d s" % timeout)
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                raise AssertionError("the server closed its output")
            self.buffer += chunk

    def request(self, method, params):
        request_id = self.next_id
        self.next_id += 1
        self.send({"id": request_id, "method": method, "params": params})
        while True:
            message = self.receive()
            if message.get("id") == request_id:
                return message

    def notify(self, method, params):
        self.send({"method": method, "params": params})

    def diagnostics(self):
        while True:
            message = self.receive()
            if message.get("method") == "textDocument/publishDiagnostics":
                return message["params"]

    def initialize(self, encodings=None):
        capabilities = {"general": {"positionEncodings": encodings}} if encodings else {}
        reply = self.request("initialize", {"processId": None, "rootUri": None, "capabilities": capabilities})
        self.notify("initialized", {})
        return reply["result"]

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout):
            if not stream.closed:
                stream.close()

    def finish(self):
        self.process.stdin.close()
        return self.process.wait(timeout=10)


class LanguageServer(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "cafe.brn")
        with open(self.path, "w", encoding="utf-8") as f:
            f.write(BRAIN)
        self.uri = "file://" + self.path
        self.client = Client()

    def tearDown(self):
        self.client.close()
        self.folder.cleanup()

    def check_json(self):
        out = subprocess.run([VURL_BRAIN, "check", "--format=json", self.path], stdout=subprocess.PIPE, check=False)
        return json.loads(out.stdout)

    def open(self, text=BRAIN):
        self.client.notify("textDocument/didOpen",
                           {"textDocument": {"uri": self.uri, "languageId": "vurlbrain", "version": 1, "text": text}})
        return self.client.diagnostics()

    def expected_start(self, line, byte_column, utf16=True):
        text = BRAIN.split("\n")[line - 1].encode()[:byte_column - 1].decode()
        return utf16_length(text) if utf16 else byte_column - 1

    def test_diagnostics_are_checks_at_the_right_characters(self):
        for encodings, utf16 in ((None, True), (["utf-8", "utf-16"], False)):
            with self.subTest(encodings=encodings):
                client = self.client
                result = client.initialize(encodings)
                self.assertEqual(result["capabilities"]["positionEncoding"], "utf-16" if utf16 else "utf-8")
                published = self.open()
                self.assertEqual(published["uri"], self.uri)
                check = self.check_json()
                self.assertEqual(len(published["diagnostics"]), len(check))
                severities = {"error": 1, "warning": 2, "note": 3}
                for got, want in zip(published["diagnostics"], check):
                    self.assertEqual(got["message"], want["message"])
                    self.assertEqual(got["code"], want["name"])
                    self.assertEqual(got["source"], "vurl-brain")
                    self.assertEqual(got["severity"], severities[want["severity"]])
                    start = got["range"]["start"]
                    self.assertEqual(start["line"], want["line"] - 1)
                    self.assertEqual(start["character"], self.expected_start(want["line"], want["column"], utf16))
                    related = [r["location"]["range"]["start"]["line"] + 1 for r in got.get("relatedInformation", [])]
                    self.assertEqual(related, [r["line"] for r in want["related"]])
                names = [d["code"] for d in published["diagnostics"]]
                self.assertIn("echo-beyond-words", names)
                self.assertIn("marker-typo", names)
                self.assertIn("shadowed", names)
                self.assertEqual(client.request("shutdown", None)["result"], None)
                client.notify("exit", None)
                self.assertEqual(client.process.wait(timeout=10), 0)
                client.close()
                self.client = Client()

    def test_change_and_close(self):
        self.client.initialize()
        self.open()
        fixed = BRAIN.replace("r> Aye.", "r>> Aye.").replace("@@2", "@@1")
        self.client.notify("textDocument/didChange", {"textDocument": {"uri": self.uri, "version": 2},
                                                      "contentChanges": [{"text": fixed}]})
        published = self.client.diagnostics()
        self.assertEqual(published["version"], 2)
        self.assertEqual([d["code"] for d in published["diagnostics"]], ["missing-else", "shadowed"])
        self.client.notify("textDocument/didClose", {"textDocument": {"uri": self.uri}})
        self.assertEqual(self.client.diagnostics()["diagnostics"], [])

    def test_hover_symbols_definition_actions_and_why(self):
        self.client.initialize()
        self.open()
        doc = {"uri": self.uri}
        hover = self.client.request("textDocument/hover", {"textDocument": doc, "position": {"line": 9, "character": 2}})
        text = hover["result"]["contents"]["value"]
        self.assertIn("partial stimulus for statements", text)
        self.assertIn("line 7", text)  # what shadows it
        response = self.client.request("textDocument/hover", {"textDocument": doc, "position": {"line": 3, "character": 0}})
        self.assertIn("block at line 3", response["result"]["contents"]["value"])

        symbols = self.client.request("textDocument/documentSymbol", {"textDocument": doc})["result"]
        self.assertEqual([s["name"] for s in symbols], ["hey", "tea", "green tea", "e>>"])

        definition = self.client.request("textDocument/definition",
                                         {"textDocument": doc, "position": {"line": 9, "character": 5}})["result"]
        self.assertEqual(definition["range"]["start"]["line"], 6)

        actions = self.client.request("textDocument/codeAction", {
            "textDocument": doc, "range": {"start": {"line": 4, "character": 0}, "end": {"line": 4, "character": 0}},
            "context": {"diagnostics": []}})["result"]
        edit = actions[0]["edit"]["changes"][self.uri][0]
        self.assertEqual(edit["newText"], "r>>")
        self.assertEqual(edit["range"], {"start": {"line": 4, "character": 0}, "end": {"line": 4, "character": 2}})
        missing = self.client.request("textDocument/codeAction", {
            "textDocument": doc, "range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 0}},
            "context": {"diagnostics": []}})["result"]
        self.assertEqual([a["title"] for a in missing], ['Add an "e?>" block'])
        self.assertEqual(missing[0]["edit"]["changes"][self.uri][0]["range"]["start"], {"line": 15, "character": 0})

        why = self.client.request("vurl/why", {"textDocument": doc, "line": "I like green tea"})["result"]
        out = subprocess.run([VURL_BRAIN, "why", "--format=json", self.path, "I like green tea"],
                             stdout=subprocess.PIPE, check=True)
        expected = json.loads(out.stdout)
        for candidate in expected["candidates"] + [expected["block"]] + expected["tried"]:
            candidate["file"] = self.uri
        self.assertEqual(why, expected)

    def test_broken_messages_get_errors_and_the_server_goes_on(self):
        self.client.send({"id": 1, "method": "textDocument/hover", "params": {}})
        self.assertEqual(self.client.receive()["error"]["code"], -32002)  # before initialize
        self.client.initialize()
        self.client.send_raw(b"{not json")
        self.assertEqual(self.client.receive()["error"]["code"], -32700)
        unknown = self.client.request("vurl/unknown", {})
        self.assertEqual(unknown["error"]["code"], -32601)
        bad = self.client.request("textDocument/hover", {"textDocument": {}})
        self.assertEqual(bad["error"]["code"], -32602)
        self.assertEqual(self.client.request("shutdown", None)["result"], None)

    def test_input_closing_ends_it(self):
        self.client.initialize()
        self.assertEqual(self.client.finish(), 1)  # no shutdown was asked for


if __name__ == "__main__":
    unittest.main()
