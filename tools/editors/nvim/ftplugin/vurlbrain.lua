-- Brains in Neovim: vurl-brain lsp gives check's findings as you type, hover, the outline
-- and quick fixes. Off until you ask for it, in your init.lua:
--   vim.g.vurl_brain_lsp = true
-- (or vim.g.vurl_brain_lsp = { cmd = { '/path/to/vurl-brain', 'lsp' } } for another binary).
local setting = vim.g.vurl_brain_lsp
if not setting or vim.lsp == nil then
  return
end
local cmd = type(setting) == 'table' and setting.cmd or { 'vurl-brain', 'lsp' }
-- One server for every brain in this Neovim.
if not vim.g.vurl_brain_lsp_client or vim.lsp.get_client_by_id(vim.g.vurl_brain_lsp_client) == nil then
  vim.g.vurl_brain_lsp_client = vim.lsp.start_client({
    name = 'vurl-brain',
    cmd = cmd,
    root_dir = vim.fn.getcwd(),
  })
end
if vim.g.vurl_brain_lsp_client then
  vim.lsp.buf_attach_client(0, vim.g.vurl_brain_lsp_client)
end
