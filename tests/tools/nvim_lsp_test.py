#!/usr/bin/env python3
"""vurl-brain lsp in a real editor's client: Neovim, headless, opens a brain with faults behind
wide characters and must hold exactly check's diagnostics, at check's byte columns (Neovim
converts the protocol's UTF-16 positions back to bytes), then the new ones after an edit."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

VURL_BRAIN = sys.argv[1]
NVIM = shutil.which("nvim")
if not NVIM:
    print("nvim not found: skipped")
    sys.exit(77)

BRAIN = "n>> Café ☕\nv>> 5\ns>> hey\nr>> ☕ 😀 Hi @@2\nr> Aye.\n<<<\ne>>\nr>> Hm.\n<<<\ne?>\nr>> Hm?\n<<<\n"

SCRIPT = r"""
local out = io.open(OUT, 'w')
local id = vim.lsp.start_client({ cmd = { TOOL, 'lsp' }, root_dir = DIR, name = 'vurl-brain' })
vim.cmd('edit ' .. vim.fn.fnameescape(BRAIN))
local buf = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(buf, id)
local function dump(tag)
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    out:write(vim.fn.json_encode({ tag = tag, line = d.lnum + 1, column = d.col + 1, severity = d.severity,
      message = d.message }) .. '\n')
  end
end
local function settled(count)
  return vim.wait(10000, function() return #vim.diagnostic.get(buf) == count end, 20)
end
if settled(COUNT_BEFORE) then dump('opened') end
vim.api.nvim_buf_set_lines(buf, 4, 5, false, { 'r>> Aye.' })
if settled(COUNT_AFTER) then dump('edited') end
out:close()
vim.cmd('qa!')
"""


def check(path):
    run = subprocess.run([VURL_BRAIN, "check", "--format=json", path], stdout=subprocess.PIPE, check=False)
    return json.loads(run.stdout)


def main():
    with tempfile.TemporaryDirectory() as folder:
        brain = os.path.join(folder, "cafe.brn")
        with open(brain, "w", encoding="utf-8") as f:
            f.write(BRAIN)
        before = check(brain)
        edited = os.path.join(folder, "edited.brn")
        with open(edited, "w", encoding="utf-8") as f:
            f.write(BRAIN.replace("r> Aye.", "r>> Aye."))
        after = check(edited)
        out = os.path.join(folder, "diagnostics")
        script = os.path.join(folder, "client.lua")
        with open(script, "w", encoding="utf-8") as f:
            for name, value in (("OUT", out), ("TOOL", VURL_BRAIN), ("DIR", folder), ("BRAIN", brain)):
                f.write("local %s = %s\n" % (name, json.dumps(value)))
            f.write("local COUNT_BEFORE = %d\nlocal COUNT_AFTER = %d\n" % (len(before), len(after)))
            f.write(SCRIPT)
        env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder, XDG_STATE_HOME=folder)
        subprocess.run([NVIM, "--headless", "-u", "NONE", "-i", "NONE", "-n", "-c", "luafile " + script],
                       env=env, timeout=60, check=True, stdin=subprocess.DEVNULL)
        # The installed way: the ftplugin starts the server for a *.brn once the user turns it on.
        editors = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "editors")
        plugin_out = os.path.join(folder, "plugin")
        plugin = os.path.join(folder, "plugin.lua")
        with open(plugin, "w", encoding="utf-8") as f:
            f.write("local OUT = %s\nlocal COUNT = %d\n" % (json.dumps(plugin_out), len(before)))
            f.write(r"""
local buf = vim.api.nvim_get_current_buf()
local out = io.open(OUT, 'w')
out:write(vim.bo.filetype .. '\n')
if vim.wait(10000, function() return #vim.diagnostic.get(buf) == COUNT end, 20) then out:write('diagnostics\n') end
out:close()
vim.cmd('qa!')
""")
        subprocess.run([NVIM, "--headless", "-u", "NONE", "-i", "NONE", "-n",
                        "--cmd", "set rtp^=" + os.path.join(editors, "vim") + "," + os.path.join(editors, "nvim"),
                        "--cmd", "lua vim.g.vurl_brain_lsp = { cmd = { %s, 'lsp' } }" % json.dumps(VURL_BRAIN),
                        "--cmd", "filetype plugin on", brain, "-c", "luafile " + plugin],
                       env=env, timeout=60, check=True, stdin=subprocess.DEVNULL)
        plugin_said = open(plugin_out, encoding="utf-8").read().split()
        got = [json.loads(line) for line in open(out, encoding="utf-8")]
        severities = {"error": 1, "warning": 2, "note": 3}
        failures = 0
        for tag, wanted in (("opened", before), ("edited", after)):
            mine = sorted((g["line"], g["column"], g["severity"], g["message"]) for g in got if g["tag"] == tag)
            theirs = sorted((w["line"], w["column"], severities[w["severity"]], w["message"]) for w in wanted)
            if mine != theirs:
                failures += 1
                print("%s: Neovim holds\n  %s\nbut check says\n  %s" % (tag, mine, theirs))
        if plugin_said != ["vurlbrain", "diagnostics"]:
            failures += 1
            print("the ftplugin did not bring check's diagnostics to a *.brn: %s" % plugin_said)
        print("%d passed, %d failed" % (3 - failures, failures))
        return 1 if failures else 0


sys.exit(main())
